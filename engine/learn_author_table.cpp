// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/learn_author_table.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "engine/catalogue_number.h"
#include "engine/check_author_table.h"
#include "engine/infer_rows.h"
#include "engine/number_author_name.h"
#include "engine/number_for_split.h"
#include "engine/place_entries.h"
#include "engine/reading_of.h"
#include "engine/subdivision_number.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// The open table's rows in file order, with their main numbers decoded.
std::vector<open_row> read_open_rows(const reference_table& open_table) {
  std::vector<open_row> rows;
  const long count = open_table.row_count();
  rows.reserve(static_cast<std::size_t>(count));
  for (long r = 1; r <= count; ++r) {
    const auto text = [&](int column) {
      return std::u16string(open_table.text_at(column, r).value_or(std::u16string_view()));
    };
    rows.push_back({text(author_column::word), text(author_column::reading), text(author_column::segment),
                    decode_main_number(open_table, static_cast<std::int32_t>(r)),
                    open_table.number_at(author_column::subdivision_table, r).value_or(0)});
  }
  return rows;
}

// The entries of the open table and how a name splits into one of them and its given name.
class entry_index {
 public:
  // Fills `units` with the entry readings of `rows`: the rows of each, in file order; forms whose
  // rows are the same share one.
  entry_index(const std::vector<open_row>& rows, std::vector<entry_reading>& units) {
    std::map<std::pair<std::u16string, std::u16string>, std::vector<std::size_t>> rows_of;
    std::vector<std::pair<std::u16string, std::u16string>> order;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto& list = rows_of[{rows[i].word, rows[i].reading}];
      if (list.empty()) order.emplace_back(rows[i].word, rows[i].reading);
      list.push_back(i);
    }
    std::map<std::vector<std::tuple<std::u16string, std::u16string, std::int32_t, std::int32_t>>, std::size_t>
        shared;
    for (const auto& key : order) {
      const auto& list = rows_of[key];
      std::vector<std::tuple<std::u16string, std::u16string, std::int32_t, std::int32_t>> numbers;
      for (const std::size_t i : list)
        numbers.emplace_back(rows[i].reading, rows[i].segment, rows[i].main_number, rows[i].table);
      auto [place, fresh] = shared.try_emplace(numbers, units.size());
      if (fresh) {
        entry_reading u;
        u.reading = key.second;
        u.open_order = list.front();
        for (const std::size_t i : list) u.open_rows.push_back(rows[i]);
        units.push_back(std::move(u));
      }
      units[place->second].words.push_back(key.first);
      m_readings[key.first].push_back({key.second, place->second});
      m_longest = std::max(m_longest, key.first.size());
    }
  }

  struct reading_unit {
    std::u16string reading;
    std::size_t unit = 0;
  };

  /// The readings of an entry in table order, or nullptr when it is no entry.
  const std::vector<reading_unit>* readings(const std::u16string& word) const {
    const auto found = m_readings.find(word);
    return found == m_readings.end() ? nullptr : &found->second;
  }

  /// The engine's split of a prepared name: the longest beginning that is an entry and leaves a
  /// given name with a reading (the engine finds no segment for one without). False for none (a rare
  /// surname, which the engine numbers by another rule).
  bool split(const std::u16string& prepared, const reference_table& dictionary, std::u16string& entry,
             std::u16string& given) const {
    for (std::size_t k = std::min(prepared.size(), m_longest); k >= 1; --k) {
      entry = prepared.substr(0, k);
      if (!m_readings.count(entry)) continue;
      given = prepared.substr(k);
      if (given.empty() || !reading_of(given, dictionary).empty()) return true;
    }
    return false;
  }

 private:
  std::unordered_map<std::u16string, std::vector<reading_unit>> m_readings;
  std::size_t m_longest = 0;
};

// What the records of one entry form say: records per reading.
struct word_use {
  std::map<std::size_t, long> by_unit;  // unit -> records
  long total = 0;
};

// The reading of `readings` whose letter the catalogue's number carries, or nullptr for none.
const entry_index::reading_unit* reading_under(const std::vector<entry_index::reading_unit>& readings,
                                               char16_t letter) {
  for (const auto& reading : readings)
    if (to_upper(reading.reading.substr(0, 1)) == std::u16string(1, letter)) return &reading;
  return nullptr;
}

// What a record with the given name `given` and the catalogue's `number` shows: the given name's
// pinyin, and the sub-number each sub-division table would add to it.
observation observe(const std::u16string& given, std::int32_t number, const reference_table& dictionary) {
  observation seen;
  seen.value = number;
  if (given.empty()) return seen;
  seen.pinyin = cleaned_pinyin(reading_of(given, dictionary));
  const bool double_name = is_double_name(given.size());
  const std::u16string letter = subdivision_letter(
      double_name, double_name ? cleaned_pinyin(reading_of(given.substr(1), dictionary)) : seen.pinyin);
  if (letter.empty()) return seen;
  const table_choices& choices = subdivision_choices();
  for (std::size_t t = 0; t < choices.size(); ++t)
    seen.subs[t] = subdivision_number(choices[t].table, double_name, letter);
  return seen;
}

// An open table loaded from a container need not pass the checker that the learned table must
// pass: entries and readings it refuses are left out, and of an entry reading's rows those whose
// segments are no upper-case bound ascending from A, or whose sub-division table the engine does
// not know, are mended or left out.
void make_checkable(entry_reading& u) {
  u.words.erase(
      std::remove_if(u.words.begin(), u.words.end(), [](const auto& w) { return !is_table_surname(w); }),
      u.words.end());
  if (u.words.empty() || !is_table_reading(u.reading)) {
    u.dropped = true;
    u.note = "left out: the open table's entry or reading is not one the table checker takes";
    return;
  }
  std::vector<open_row> rows;
  for (auto row : u.open_rows) {
    if (!is_table_segment(row.segment) || (!rows.empty() && !(rows.back().segment < row.segment))) continue;
    if (subdivision_choices()[choice_of(row.table)].table != row.table) row.table = 0;
    rows.push_back(std::move(row));
  }
  if (rows.empty()) rows.push_back({u.words.front(), u.reading, u"A", 0, 0});
  rows.front().segment = u"A";
  u.open_rows = std::move(rows);
}

std::u16string rows_text(const std::vector<learned_row>& rows) {
  std::u16string text;
  for (const auto& row : rows) {
    if (!text.empty()) text += u"; ";
    text += row.segment + u" " + utf8_to_u16(std::to_string(row.main_number)) + u"/" +
            utf8_to_u16(std::to_string(row.table));
  }
  return text;
}

std::u16string joined(const std::vector<std::u16string>& words) {
  std::u16string text;
  for (const auto& word : words) text += (text.empty() ? u"" : u" ") + word;
  return text;
}

std::u16string table_text(const std::vector<entry_reading>& units) {
  std::vector<const entry_reading*> order;
  for (const auto& u : units)
    if (!u.dropped && !u.words.empty() && !u.rows.empty()) order.push_back(&u);
  // Readings ascend; within a reading the numbers do.
  std::stable_sort(order.begin(), order.end(), [](const entry_reading* a, const entry_reading* b) {
    if (a->reading != b->reading) return a->reading < b->reading;
    return a->rows.front().main_number < b->rows.front().main_number;
  });
  std::u16string text(author_table_header);
  text += u'\n';
  for (const entry_reading* u : order)
    for (const auto& word : u->words)
      for (const auto& row : u->rows)
        text += word + u'\t' + u->reading + u'\t' + row.segment + u'\t' +
                utf8_to_u16(std::to_string(row.main_number)) + u'\t' +
                utf8_to_u16(std::to_string(row.table)) + u'\n';
  return text;
}

// One learning: the open table's entry readings, what the records show of each, and the rows that
// go into the learned table.
class table_learner {
 public:
  table_learner(const reference_table& open_table, const reference_table& dictionary,
                const learning_options& options)
      : m_dictionary(dictionary), m_options(options), m_entries(read_open_rows(open_table), m_units) {}

  void read(const std::vector<catalogue_record>& records, const learning_progress& progress,
            learning_result& result);
  void learn();
  void report(learning_result& result) const;

 private:
  void take(std::size_t r, const catalogue_record& record, learning_result& result);
  void drop_unused_readings();
  void drop_rare_entries();
  void weigh_readings();
  void learn_one(entry_reading& u, const tie_costs& ties);
  void learn_large_entries();
  tie_costs few_ties(const entry_reading& u) const;
  void learn_other_entries();
  void place_letters();

  const reference_table& m_dictionary;
  const learning_options& m_options;
  std::vector<entry_reading> m_units;
  const entry_index m_entries;
  std::unordered_map<std::u16string, word_use> m_uses;
  std::map<std::u16string, long> m_rare_uses;  // one-character entries numbered as rare surnames
  reading_weights m_known;
  tie_costs m_tie_cost{};
  std::u16string m_entry, m_given;  // the split of the record being read
};

void table_learner::read(const std::vector<catalogue_record>& records, const learning_progress& progress,
                         learning_result& result) {
  result.records = static_cast<long>(records.size());
  result.record_entries.assign(records.size(), -1);
  result.record_numbers.assign(records.size(), {});
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (progress && r % 4096 == 0) progress(r, records.size());
    take(r, records[r], result);
  }
  for (auto& u : m_units) {
    u.open_words = u.words;
    make_checkable(u);
  }
}

void table_learner::take(std::size_t r, const catalogue_record& record, learning_result& result) {
  const auto number = parse_catalogue_number(record.number);
  if (!number) {
    ++result.without_number;
    return;
  }
  const std::u16string prepared = prepare_author_name(utf8_to_u16(record.name));
  if (prepared.empty()) {
    ++result.without_name;
    return;
  }
  result.record_numbers[r] = number->text();
  if (!m_entries.split(prepared, m_dictionary, m_entry, m_given)) {
    ++result.without_entry;
    return;
  }
  // The number's letter says which of the entry's readings the library numbered it under.
  const auto& readings = *m_entries.readings(m_entry);
  const entry_index::reading_unit* under = reading_under(readings, number->letter);
  result.record_entries[r] = static_cast<std::int32_t>(under ? under->unit : readings.front().unit);
  if (is_held_out(record.position, m_options.holdout_percent)) return;
  if (!under) {
    ++result.unmatched_letter;
    return;
  }
  // A rare surname's number says nothing about the entry's rows, but that the library's table
  // lacks a one-character entry, which the engine then numbers as a rare surname too.
  if (!number->rare.empty()) {
    if (m_entry.size() == 1) ++m_rare_uses[m_entry];
    return;
  }
  m_units[under->unit].observations.push_back(observe(m_given, number->value, m_dictionary));
  auto& use = m_uses[m_entry];
  ++use.by_unit[under->unit];
  ++use.total;
}

void table_learner::learn() {
  drop_unused_readings();
  drop_rare_entries();
  weigh_readings();
  learn_large_entries();
  learn_other_entries();
  place_letters();
}

// A reading the library does not use is left out when the entry's records show another one, so
// that the entry's first reading is the library's.
void table_learner::drop_unused_readings() {
  for (const auto& [word, use] : m_uses) {
    if (use.total < static_cast<long>(m_options.min_records)) continue;
    for (const auto& reading : *m_entries.readings(word)) {
      const auto found = use.by_unit.find(reading.unit);
      const long seen = found == use.by_unit.end() ? 0 : found->second;
      if (seen * 20 >= use.total &&
          seen >= static_cast<long>(std::min<std::size_t>(m_options.min_records, 2)))
        continue;
      entry_reading& u = m_units[reading.unit];
      u.words.erase(std::remove(u.words.begin(), u.words.end(), word), u.words.end());
      if (u.words.empty()) {
        u.dropped = true;
        u.note = "left out: the library numbers " + u16_to_utf8(word) + " under another reading";
      }
    }
  }
}

// An entry that the library numbers as a rare surname (".91") more often than by the table is left
// out, so that the engine numbers it as the library does: with the number of the reading before it.
void table_learner::drop_rare_entries() {
  for (const auto& [word, rare] : m_rare_uses) {
    const auto found = m_uses.find(word);
    const long numbered = found == m_uses.end() ? 0 : found->second.total;
    if (rare < static_cast<long>(std::max<std::size_t>(m_options.min_records, 1)) || rare <= numbered) continue;
    for (const auto& reading : *m_entries.readings(word)) {
      entry_reading& u = m_units[reading.unit];
      u.words.erase(std::remove(u.words.begin(), u.words.end(), word), u.words.end());
      if (u.words.empty() && !u.dropped) {
        u.dropped = true;
        u.note = "left out: the library numbers " + u16_to_utf8(word) + " as a rare surname (.91)";
      }
    }
  }
}

// The readings given names begin with, weighed by the catalogue.
void table_learner::weigh_readings() {
  std::map<std::u16string, long> weights;
  for (long r = 1; r <= m_dictionary.row_count(); ++r) {
    const std::u16string reading =
        cleaned_pinyin(to_lower(m_dictionary.text_at(dictionary_column::reading, r).value_or(u"")));
    if (!reading.empty()) weights.try_emplace(reading, 1);
  }
  for (const auto& u : m_units)
    for (const auto& seen : u.observations)
      if (!seen.pinyin.empty()) ++weights.try_emplace(seen.pinyin, 1).first->second;
  for (const auto& [reading, weight] : weights) {
    m_known.readings.push_back(reading);
    m_known.weights.push_back(weight);
  }
}

void table_learner::learn_one(entry_reading& u, const tie_costs& ties) {
  u.rows = infer_rows(u.observations, ties, m_known);
  u.anchored = !u.rows.empty();
  u.note = "learned";
}

// The entries with many records first; the sub-division tables they use most then settle the
// ties of the entries with few that the open table's own table for the entry leaves.
void table_learner::learn_large_entries() {
  std::array<long, table_choice_count> table_use{};
  for (auto& u : m_units) {
    if (u.dropped || u.observations.size() < std::max(rich_entry_records, m_options.min_records)) continue;
    tie_costs open_ties;
    open_ties.fill(1);
    open_ties[choice_of(u.open_rows.front().table)] = 0;
    learn_one(u, open_ties);
    for (const auto& row : u.rows) ++table_use[choice_of(row.table)];
  }
  for (std::size_t t = 0; t < m_tie_cost.size(); ++t)
    for (std::size_t other = 0; other < m_tie_cost.size(); ++other)
      m_tie_cost[t] += table_use[other] > table_use[t] || (table_use[other] == table_use[t] && other > t);
}

// An entry with few records rarely shows which sub-division table its segment has: the open
// table's own for the entry (a rare surname's small one, a common surname's ten) decides before
// the tables the entries with many records use most.
tie_costs table_learner::few_ties(const entry_reading& u) const {
  tie_costs ties{};
  for (std::size_t t = 0; t < ties.size(); ++t) ties[t] = m_tie_cost[t] + 1;
  ties[choice_of(u.open_rows.front().table)] = 0;
  return ties;
}

void table_learner::learn_other_entries() {
  for (auto& u : m_units) {
    if (u.dropped || u.anchored) continue;
    if (u.observations.size() >= m_options.min_records) {
      learn_one(u, few_ties(u));
    } else {
      u.note = u.observations.empty() ? "kept the open table's rows: no records"
                                      : "kept the open table's rows: fewer than " +
                                            std::to_string(m_options.min_records) + " records";
    }
  }
}

// Each letter's entry readings in table order: readings ascending, the learned ones of a reading by
// their numbers, the others after them in the open table's order.
void table_learner::place_letters() {
  std::map<char16_t, std::vector<entry_reading*>> letters;
  for (auto& u : m_units)
    if (!u.dropped) letters[u.reading.front()].push_back(&u);
  const relearning relearn = [&](entry_reading& u, std::int32_t above, std::int32_t below) {
    return infer_rows(u.observations, u.observations.size() >= rich_entry_records ? m_tie_cost : few_ties(u),
                      m_known, above, below);
  };
  for (auto& [letter, list] : letters) {
    std::stable_sort(list.begin(), list.end(), [](const entry_reading* a, const entry_reading* b) {
      if (a->reading != b->reading) return a->reading < b->reading;
      if (a->anchored != b->anchored) return a->anchored;
      if (a->anchored) return a->rows.front().main_number < b->rows.front().main_number;
      return a->open_order < b->open_order;
    });
    place_entries(list, relearn);
  }
}

// The report lists the entry readings in the open table's order; result.record_entries index it.
void table_learner::report(learning_result& result) const {
  result.table = table_text(m_units);
  for (const auto& u : m_units) {
    result.entries.push_back({joined(u.words.empty() ? u.open_words : u.words), u.reading,
                              static_cast<long>(u.observations.size()), 0,
                              u.dropped ? u"" : rows_text(u.rows), u.note});
    if (u.dropped)
      ++result.entries_dropped;
    else if (u.anchored)
      ++result.entries_learned;
    else
      ++result.entries_kept;
  }
}

}  // namespace

bool is_held_out(std::size_t position, double percent) {
  if (percent <= 0) return false;
  // A fixed mix of the position, so that the same records are held out on every run.
  std::uint64_t x = position * 0x9E3779B97F4A7C15ull;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return static_cast<double>(x % 10000) < percent * 100;
}

learning_result learn_author_table(const std::vector<catalogue_record>& records,
                                   const reference_table& open_table, const reference_table& dictionary,
                                   const learning_options& options, const learning_progress& progress) {
  learning_result result;
  table_learner learner(open_table, dictionary, options);
  learner.read(records, progress, result);
  learner.learn();
  learner.report(result);
  if (progress) progress(records.size(), records.size());
  return result;
}

}  // namespace zzh
