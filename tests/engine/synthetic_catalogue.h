// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Synthetic catalogues for learning a library's table back: a library's own table made from another
// (other segment bounds, main numbers and sub-division tables, some polyphonic entries read the
// other way), names numbered by the engine with it, and the noise of a real catalogue (wrong
// numbers, volume and copy marks, missing numbers, sequence numbers). The tests build a small world
// in code; the benchmark's generator uses the same functions on the shipped tables.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "data/reference_table.h"
#include "data/table_definition.h"
#include "engine/check_author_table.h"
#include "engine/number_author_name.h"
#include "engine/number_for_split.h"
#include "util/text_utils.h"

namespace zzh::test {

struct table_row {
  std::u16string word, reading, segment;
  std::int32_t main_number = 0;
  std::int32_t table = 0;
};

inline std::int32_t largest_sub_of(std::int32_t table) {
  return table == 2 ? 1 : table == 3 ? 2 : table == 5 ? 4 : table == 10 ? 9 : 0;
}

/// The human form that `zzh table build` reads.
inline std::u16string human_form(const std::vector<table_row>& rows) {
  std::u16string text(author_table_header);
  text += u'\n';
  for (const auto& r : rows)
    text += r.word + u'\t' + r.reading + u'\t' + r.segment + u'\t' + u16(std::to_string(r.main_number)) + u'\t' +
            u16(std::to_string(r.table)) + u'\n';
  return text;
}

/// The rows as the engine reads them (main numbers encoded), all visible.
inline reference_table engine_table(const std::vector<table_row>& rows) {
  std::u16string plain;
  for (const auto& r : rows)
    plain += r.word + u'\t' + r.reading + u'\t' + r.segment + u'\t' +
             u16(std::to_string(encode_main_number(r.main_number, r.table, r.reading))) + u'\t' +
             u16(std::to_string(r.table)) + u'\n';
  reference_table table(author_table_definition());
  table.load_text(plain);
  return table;
}

/// The rows of an engine table, main numbers decoded.
inline std::vector<table_row> rows_of(const reference_table& table) {
  std::vector<table_row> rows;
  for (long r = 1; r <= table.row_count(); ++r) {
    const auto text = [&](int column) { return std::u16string(table.text_at(column, r).value_or(u"")); };
    rows.push_back({text(author_column::word), text(author_column::reading), text(author_column::segment),
                    decode_main_number(table, static_cast<std::int32_t>(r)),
                    table.number_at(author_column::subdivision_table, r).value_or(0)});
  }
  return rows;
}

/// Gives `rows` (ordered by reading; segments and tables set) main numbers that rise within each
/// letter with a gap of 1 to `gap` numbers between rows; a row that repeats an earlier entry
/// reading's rows (a traditional form) is numbered as that one.
inline void number_rows(std::vector<table_row>& rows, std::mt19937& random, int gap) {
  std::map<char16_t, std::int32_t> cursor;
  for (auto& row : rows) {
    auto& last = cursor[row.reading.front()];
    row.main_number = last + 1 + static_cast<std::int32_t>(random() % static_cast<unsigned>(gap));
    last = row.main_number + largest_sub_of(row.table);
  }
}

/// A library's own table made from `open`: every entry reading gets 1 to 4 segments of its own
/// (bounds from `syllables`, upper case, maybe shortened), a sub-division table for each, and new
/// main numbers; a polyphonic entry loses its first reading one time in two (the library reads it
/// the other way); forms that share their rows in `open` share the new ones.
inline std::vector<table_row> library_table(const std::vector<table_row>& open,
                                            const std::vector<std::u16string>& syllables, std::mt19937& random) {
  using key = std::pair<std::u16string, std::u16string>;
  std::vector<key> order;
  std::map<key, std::vector<table_row>> units;
  std::map<std::u16string, std::vector<std::u16string>> readings;
  for (const auto& row : open) {
    auto& unit = units[{row.word, row.reading}];
    if (unit.empty()) {
      order.push_back({row.word, row.reading});
      readings[row.word].push_back(row.reading);
    }
    unit.push_back(row);
  }
  std::set<std::u16string> read_other_way;
  for (const auto& [word, list] : readings)
    if (list.size() > 1 && random() % 2 == 0) read_other_way.insert(word);
  const std::int32_t tables[] = {0, 2, 3, 5, 10};
  std::vector<table_row> rows;
  std::vector<std::ptrdiff_t> copy_of;  // per row: the earlier row it repeats, or -1
  std::map<std::vector<std::tuple<std::u16string, std::u16string, std::int32_t>>, std::vector<std::size_t>> shared;
  for (const auto& k : order) {
    if (read_other_way.count(k.first) && readings[k.first].front() == k.second) continue;
    std::vector<std::tuple<std::u16string, std::u16string, std::int32_t>> numbers;
    for (const auto& row : units[k]) numbers.emplace_back(row.reading, row.segment, row.main_number);
    if (const auto same = shared.find(numbers); same != shared.end()) {
      for (const std::size_t i : same->second) {
        rows.push_back(rows[i]);
        rows.back().word = k.first;
        copy_of.push_back(static_cast<std::ptrdiff_t>(i));
      }
      continue;
    }
    std::set<std::u16string> bounds{u"A"};
    const int segments = 1 + static_cast<int>(random() % 4);
    for (int s = 1; s < segments; ++s) {
      const std::u16string& syllable = syllables[random() % syllables.size()];
      const std::u16string bound = syllable.substr(0, 1 + random() % syllable.size());
      if (bound > u"A") bounds.insert(bound);
    }
    std::vector<std::size_t> made;
    for (const auto& bound : bounds) {
      made.push_back(rows.size());
      rows.push_back({k.first, k.second, bound, 0, tables[random() % 5]});
      copy_of.push_back(-1);
    }
    shared[numbers] = made;
  }
  // The open table's order is the readings' order, which the rows keep.
  std::map<char16_t, std::int32_t> cursor;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (copy_of[i] >= 0) {
      rows[i].main_number = rows[static_cast<std::size_t>(copy_of[i])].main_number;
      continue;
    }
    auto& last = cursor[rows[i].reading.front()];
    rows[i].main_number = last + 1 + static_cast<std::int32_t>(random() % 8);
    last = rows[i].main_number + largest_sub_of(rows[i].table);
  }
  return rows;
}

/// One record of a synthetic catalogue.
struct synthetic_record {
  std::string name;
  std::string number;       // as catalogued, with the noise
  std::string true_number;  // the library's table's number
  std::u16string entry;     // the entry the name begins with
};

/// `count` names of an entry of `table` (the i-th of `popularity` as often as 1 / i^`concentration`:
/// 1.3 gives the top hundred of a few thousand entries some 85 %, as surnames are spread in China)
/// and a given name of none, one or two characters of `given_characters`, numbered by the engine
/// with `table`; then about 2 % of the numbers wrong, 1 % missing, 1 % replaced by a sequence
/// number, and 10 % followed by a volume or copy mark.
inline std::vector<synthetic_record> synthetic_catalogue(const std::vector<table_row>& rows,
                                                         const reference_table& dictionary,
                                                         const std::vector<std::u16string>& popularity,
                                                         const std::vector<char16_t>& given_characters,
                                                         std::size_t count, double concentration,
                                                         std::mt19937& random) {
  reference_table table = engine_table(rows);
  std::vector<double> weights;
  for (std::size_t i = 0; i < popularity.size(); ++i) weights.push_back(1.0 / std::pow(static_cast<double>(i + 1), concentration));
  std::discrete_distribution<std::size_t> pick_entry(weights.begin(), weights.end());
  std::uniform_real_distribution<double> chance(0, 1);
  const char* marks[] = {":2", "/3", "-1", "(2)", " v.2", "=2"};
  std::vector<synthetic_record> records;
  std::u16string process;
  while (records.size() < count) {
    const std::u16string& entry = popularity[pick_entry(random)];
    std::u16string name = entry;
    const double length = chance(random);
    const int given = length < 0.04 ? 0 : length < 0.34 ? 1 : 2;
    for (int i = 0; i < given; ++i) name += given_characters[random() % given_characters.size()];
    if (chance(random) < 0.05) name += u"主编";
    const std::u16string number = number_author_name(name, process, table, dictionary);
    if (number.empty()) continue;
    synthetic_record record{u16_to_utf8(name), u16_to_utf8(number), u16_to_utf8(number), entry};
    const double noise = chance(random);
    if (noise < 0.02) {
      // A wrong number of the same letter.
      record.number = record.number.substr(0, 1) + u16_to_utf8(number_text(1 + static_cast<std::int32_t>(random() % 999)));
    } else if (noise < 0.03) {
      record.number.clear();
    } else if (noise < 0.04) {
      record.number = std::to_string(1000 + random() % 9000);
    }
    if (!record.number.empty() && chance(random) < 0.10) record.number += marks[random() % std::size(marks)];
    records.push_back(std::move(record));
  }
  return records;
}

/// A small world made in code: a pronunciation dictionary of invented given-name characters over
/// common syllables, an open table of 90 entries (single and compound surnames, two polyphonic
/// ones, a traditional form sharing its simplified form's rows) and the entries by popularity.
struct synthetic_world {
  std::vector<std::u16string> syllables;  // upper case, for segment bounds
  std::string dictionary;                 // chinaword.txt
  std::vector<table_row> open;
  std::vector<char16_t> given_characters;
  std::vector<std::u16string> popularity;
};

inline synthetic_world make_world(std::mt19937& random) {
  const char* syllables[] = {
      "a",    "ai",    "an",   "ang",  "ao",    "ba",   "bai",   "ban",   "bao",   "bei",   "ben",   "bi",
      "bian", "bin",   "bo",   "bu",   "cai",   "can",  "cao",   "chang", "chen",  "cheng", "chi",   "chong",
      "chu",  "chun",  "ci",   "cong", "cui",   "da",   "dai",   "dan",   "dao",   "de",    "deng",  "di",
      "dian", "ding",  "dong", "du",   "duan",  "e",    "en",    "fa",    "fan",   "fang",  "fei",   "fen",
      "feng", "fu",    "gai",  "gang", "gao",   "ge",   "gong",  "gu",    "guan",  "guo",   "hai",   "han",
      "hao",  "he",    "hong", "hou",  "hu",    "hua",  "huang", "hui",   "ji",    "jia",   "jian",  "jiang",
      "jie",  "jin",   "jing", "ju",   "jun",   "kai",  "kang",  "ke",    "kong",  "lan",   "lei",   "li",
      "lian", "liang", "lin",  "ling", "liu",   "long", "lu",    "luo",   "ma",    "mei",   "meng",  "mi",
      "min",  "ming",  "mo",   "mu",   "nan",   "ni",   "ning",  "ou",    "pan",   "pei",   "peng",  "ping",
      "qi",   "qian",  "qiang", "qin", "qing",  "qiu",  "ran",   "ren",   "rong",  "ru",    "rui",   "shan",
      "shao", "shen",  "sheng", "shi", "shu",   "si",   "song",  "su",    "sun",   "tan",   "tang",  "tao",
      "tian", "ting",  "tong", "wan",  "wang",  "wei",  "wen",   "wu",    "xi",    "xia",   "xian",  "xiang",
      "xiao", "xin",   "xing", "xiong", "xu",   "xue",  "yan",   "yang",  "yao",   "ye",    "yi",    "yin",
      "ying", "yong",  "you",  "yu",   "yuan",  "yue",  "yun",   "zeng",  "zhang", "zhao",  "zhen",  "zheng",
      "zhi",  "zhong", "zhou", "zhu",  "zi",    "zong", "zou"};
  synthetic_world world;
  const std::size_t count = std::size(syllables);
  for (const char* syllable : syllables) world.syllables.push_back(to_upper(u16(syllable)));
  const auto add_character = [&](char16_t character, const std::string& reading) {
    world.dictionary += "U+" + std::to_string(character) + "\t" + u16_to_utf8(std::u16string(1, character)) + "\t" +
                        reading + "\n";
  };
  for (std::size_t i = 0; i < 4 * count; ++i) {
    const auto character = static_cast<char16_t>(0x4E00 + i);
    add_character(character, std::string(syllables[i % count]) + std::to_string(1 + i / count));
    world.given_characters.push_back(character);
  }
  const std::int32_t tables[] = {0, 2, 3, 5, 10};
  std::vector<std::pair<std::u16string, std::u16string>> entries;  // word, reading
  for (int j = 0; j < 84; ++j) {
    const auto character = static_cast<char16_t>(0x6000 + j);
    const std::string reading = std::string(syllables[random() % count]) + std::to_string(1 + random() % 4);
    add_character(character, reading);
    entries.push_back({std::u16string(1, character), u16(reading)});
  }
  // Compound surnames, and two polyphonic entries whose readings begin with other letters.
  entries.push_back({u"\u7000\u7001", u"ou1yang2"});
  entries.push_back({u"\u7002\u7003", u"si1ma3"});
  for (const auto& [character, readings] :
       {std::pair<char16_t, std::vector<std::string>>{u'\u6100', {"zhai2", "di2"}},
        std::pair<char16_t, std::vector<std::string>>{u'\u6101', {"shan4", "chan2"}}}) {
    for (const auto& reading : readings) {
      add_character(character, reading);
      entries.push_back({std::u16string(1, character), u16(reading)});
    }
  }
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  for (const auto& [word, reading] : entries) {
    std::set<std::u16string> bounds{u"A"};
    for (int s = static_cast<int>(random() % 3); s > 0; --s) bounds.insert(world.syllables[1 + random() % (count - 1)]);
    for (const auto& bound : bounds) world.open.push_back({word, reading, bound, 0, tables[random() % 5]});
    if (world.popularity.end() == std::find(world.popularity.begin(), world.popularity.end(), word))
      world.popularity.push_back(word);
  }
  number_rows(world.open, random, 10);
  // 攵 shares the rows of the first entry, as a traditional form shares its simplified form's.
  const std::u16string first = world.open.front().word;
  std::vector<table_row> shared;
  for (const auto& row : world.open)
    if (row.word == first) shared.push_back(row), shared.back().word = u"\u6200";
  world.open.insert(world.open.begin() + static_cast<std::ptrdiff_t>(shared.size()), shared.begin(), shared.end());
  add_character(u'\u6200', u16_to_utf8(shared.front().reading));
  world.popularity.push_back(u"\u6200");
  std::shuffle(world.popularity.begin(), world.popularity.end(), random);
  return world;
}

}  // namespace zzh::test
