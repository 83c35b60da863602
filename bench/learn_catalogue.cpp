// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The catalogue of bench/learn.sh and its score:
//   learn_catalogue make DATA_DIR OUT_DIR RECORDS SEED CONCENTRATION
//     makes a library's own table from the table in DATA_DIR (tests/engine/synthetic_catalogue.h),
//     numbers RECORDS names with it (the i-th most frequent entry as often as 1 / i^CONCENTRATION),
//     with the noise of a real catalogue, and writes OUT_DIR/
//     library.tsv, catalogue.csv (著者, 著者号) and truth.tsv (row, name, the library's number, entry).
//   learn_catalogue score DATA_DIR LEARNED.tsv TRUTH.tsv PERCENT
//     numbers the records that `zzh table learn --holdout PERCENT` held out with the learned table
//     and prints how many get the library's number, overall and for entries with 20+ records.

#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/file_io.h"
#include "engine/pack_author_table.h"
#include "engine/learn_author_table.h"
#include "engine/table_loading.h"
#include "tests/engine/synthetic_catalogue.h"

namespace {

using zzh::reference_table;

// One generator seeded here feeds library_table, the shuffle and synthetic_catalogue in that
// order, so adding, dropping or moving a draw changes all that follows it, even for the same SEED.
// Returns 1 when the tables don't load or a file can't be written.
int make(const std::string& data, const std::string& out, std::size_t count, unsigned seed, double concentration) {
  const zzh::load_result loaded = zzh::load_tables(zzh::data_files::in(data), nullptr);
  if (!loaded.usable()) {
    std::cerr << "learn_catalogue: cannot load the tables of " << data << '\n';
    return 1;
  }
  std::mt19937 random(seed);
  const reference_table& dictionary = loaded.tables->dictionary();
  const std::vector<zzh::test::table_row> open = zzh::test::rows_of(loaded.tables->author_table());
  std::set<std::u16string> syllable_set;
  std::set<char16_t> character_set;
  // Rows count from 1, and the last one is included. Column 1 gives the character and column 2 its
  // reading.
  for (long r = 1; r <= dictionary.row_count(); ++r) {
    const std::u16string reading(dictionary.text_at(2, r).value_or(u""));
    const std::u16string character(dictionary.text_at(1, r).value_or(u""));
    // The tone digits come off the end, so "qiu1" becomes "QIU", and readings that differ only in
    // tone fall together in the set.
    std::u16string syllable = zzh::to_upper(reading);
    while (!syllable.empty() && syllable.back() >= u'0' && syllable.back() <= u'9') syllable.pop_back();
    if (!syllable.empty()) syllable_set.insert(syllable);
    // A size of 1 counts UTF-16 units, so an empty cell, a longer text or a surrogate pair is
    // passed over.
    if (character.size() == 1 && character[0] >= 0x4E00 && character[0] <= 0x9FA5) character_set.insert(character[0]);
  }
  // The sets hand over their contents sorted and without duplicates, so what the generator picks
  // from doesn't depend on the order of the dictionary's rows.
  const std::vector<std::u16string> syllables(syllable_set.begin(), syllable_set.end());
  const std::vector<char16_t> characters(character_set.begin(), character_set.end());
  const std::vector<zzh::test::table_row> library = zzh::test::library_table(open, syllables, random);
  std::vector<std::u16string> popularity;
  // A word may stand on several rows of the library. Only its first row adds it, which gives each
  // word a single rank.
  std::set<std::u16string> seen;
  for (const auto& row : library)
    if (seen.insert(row.word).second) popularity.push_back(row.word);
  // Without the shuffle the ranks would follow the table's own order. How std::shuffle uses the
  // generator is left to the standard library, so the same SEED can rank differently on another
  // one.
  std::shuffle(popularity.begin(), popularity.end(), random);
  const auto records = zzh::test::synthetic_catalogue(library, dictionary, popularity, characters, count, concentration, random);

  std::string catalogue = "著者,著者号\n", truth;
  // Both texts grow in the same pass, which keeps truth's row numbers in step with the catalogue:
  // record 0 is row 2. Fields go out unquoted, so they must hold no comma, tab or line break.
  for (std::size_t i = 0; i < records.size(); ++i) {
    catalogue += records[i].name + ',' + records[i].number + '\n';
    // Rows as a spreadsheet counts them, the header being row 1.
    truth += std::to_string(i + 2) + '\t' + records[i].name + '\t' + records[i].true_number + '\t' +
             zzh::u16_to_utf8(records[i].entry) + '\n';
  }
  const auto write = [&](const char* name, const std::string& bytes) {
    return static_cast<bool>(zzh::write_file_bytes(std::filesystem::path(out) / name, bytes));
  };
  // The first write that fails stops the rest, and files already written stay in place.
  if (!write("library.tsv", zzh::u16_to_utf8(zzh::test::human_form(library))) || !write("catalogue.csv", catalogue) ||
      !write("truth.tsv", truth)) {
    std::cerr << "learn_catalogue: cannot write into " << out << '\n';
    return 1;
  }
  return 0;
}

// PERCENT must be the one the table was learned with: is_held_out splits the rows by it, and
// another value would count records that were learned from as held out.
int score(const std::string& data, const std::string& learned_file, const std::string& truth_file, double percent) {
  const zzh::load_result loaded = zzh::load_tables(zzh::data_files::in(data), nullptr);
  const auto learned_text = zzh::read_utf8_file(learned_file);
  std::ifstream truth(truth_file);
  if (!loaded.usable() || !learned_text || !truth) {
    std::cerr << "learn_catalogue: cannot read the tables, " << learned_file << " or " << truth_file << '\n';
    return 1;
  }
  std::ostringstream problems;
  const zzh::checked_author_table checked = zzh::check_author_table(*learned_text, learned_file, problems);
  if (checked.problems > 0) {
    std::cerr << problems.str();
    return 1;
  }
  reference_table table(zzh::author_table_definition());
  table.load_text(zzh::plain_author_table(checked));
  struct item {
    std::string name, number, entry;
  };
  std::vector<item> held_out;
  std::map<std::string, long> learned_from;
  std::string line;
  while (std::getline(truth, line)) {
    std::istringstream fields(line);
    std::string row;
    // A fresh item for each line: on a line with too few fields, getline would leave an old value
    // standing.
    item it;
    std::getline(fields, row, '\t');
    std::getline(fields, it.name, '\t');
    std::getline(fields, it.number, '\t');
    std::getline(fields, it.entry, '\t');
    // Rows that weren't held out are only counted, by entry, to tell later how much the table had
    // to learn from.
    if (zzh::is_held_out(std::stoul(row), percent))
      held_out.push_back(it);
    else
      ++learned_from[it.entry];
  }
  long agreeing = 0, large = 0, large_agreeing = 0;
  // By the records their entry was learned from: none, 1-2, 3-9, 10-19, 20 or more.
  const long bucket_limits[] = {1, 3, 10, 20};
  long bucket_names[5] = {}, bucket_agreeing[5] = {};
  std::u16string process;
  for (const auto& it : held_out) {
    const bool agrees = zzh::u16_to_utf8(zzh::number_author_name(zzh::u16(it.name), process, table,
                                                                 loaded.tables->dictionary())) == it.number;
    agreeing += agrees;
    // With 12 records learned, the limits 1, 3 and 10 are passed and 20 is not, which gives bucket
    // 3, "10-19". The test for 4 comes first and keeps the index inside bucket_limits.
    std::size_t bucket = 0;
    while (bucket < 4 && learned_from[it.entry] >= bucket_limits[bucket]) ++bucket;
    ++bucket_names[bucket];
    bucket_agreeing[bucket] += agrees;
    // The threshold comes from the engine, while the printed text and the last bucket limit spell
    // out 20, so a change to one needs the others changed too.
    if (learned_from[it.entry] >= static_cast<long>(zzh::rich_entry_records)) {
      ++large;
      large_agreeing += agrees;
    }
  }
  // An empty group gives 0 instead of a division by zero.
  const auto percent_of = [](long part, long whole) { return whole ? 100.0 * part / whole : 0.0; };
  std::cout << "held-out names numbered as the library's table numbers them: " << agreeing << " of "
            << held_out.size() << " (" << percent_of(agreeing, static_cast<long>(held_out.size()))
            << " %; aim 95 %)\n"
            << "  of entries with 20 or more records: " << large_agreeing << " of " << large << " ("
            << percent_of(large_agreeing, large) << " %; aim 98 %)\n";
  // In the order of the buckets, so these labels must change together with bucket_limits.
  const char* bucket_labels[] = {"no record", "1-2", "3-9", "10-19", "20+"};
  for (std::size_t b = 0; b < 5; ++b)
    std::cout << "  entries learned from " << bucket_labels[b] << ": " << bucket_agreeing[b] << " of "
              << bucket_names[b] << '\n';
  // The aims are only printed: a score below them still returns 0.
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 6 && args[0] == "make")
    return make(args[1], args[2], std::stoul(args[3]), std::stoul(args[4]), std::stod(args[5]));
  if (args.size() == 5 && args[0] == "score") return score(args[1], args[2], args[3], std::stod(args[4]));
  std::cerr << "usage: learn_catalogue make DATA_DIR OUT_DIR RECORDS SEED CONCENTRATION\n"
               "       learn_catalogue score DATA_DIR LEARNED.tsv TRUTH.tsv PERCENT\n";
  return 2;
}
