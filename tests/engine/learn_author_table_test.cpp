// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/learn_author_table.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/check_author_table.h"
#include "engine/measure_agreement.h"
#include "engine/number_author_name.h"
#include "engine/pack_author_table.h"
#include "tests/engine/synthetic_catalogue.h"

namespace zzh {
namespace {

using test::table_row;

reference_table dictionary_of(const std::string& text) {
  reference_table dictionary(pronunciation_dictionary_definition());
  dictionary.load_utf8(text);
  return dictionary;
}

std::vector<catalogue_record> catalogue_of(const std::vector<test::synthetic_record>& synthetic) {
  std::vector<catalogue_record> records;
  for (const auto& record : synthetic)
    records.push_back({records.size() + 1, "id" + std::to_string(records.size() + 1), record.name, record.number});
  return records;
}

// Twenty given-name characters with readings from A to Y, for entries with many records.
constexpr const char* given[][2] = {{"安", "an1"},  {"白", "bai2"},  {"晨", "chen2"}, {"丹", "dan1"}, {"峰", "feng1"},
                                    {"刚", "gang1"}, {"华", "hua2"},  {"军", "jun1"},  {"凯", "kai3"}, {"林", "lin2"},
                                    {"敏", "min3"},  {"宁", "ning2"}, {"平", "ping2"}, {"强", "qiang2"}, {"荣", "rong2"},
                                    {"松", "song1"}, {"涛", "tao1"},  {"伟", "wei3"},  {"新", "xin1"},  {"勇", "yong3"}};

// A dictionary of `entries` (dictionary lines) and the given-name characters.
reference_table dictionary_with_given(std::string entries) {
  for (const auto& [character, reading] : given) entries += "U+2\t" + std::string(character) + "\t" + reading + "\n";
  return dictionary_of(entries);
}

// The learned table checked as `zzh table build` checks it, as the engine reads it.
reference_table checked_table(const learning_result& result) {
  std::ostringstream problems;
  const checked_author_table checked = check_author_table(result.table, "learned.tsv", problems);
  EXPECT_EQ(checked.problems, 0) << problems.str();
  reference_table table(author_table_definition());
  table.load_text(plain_author_table(checked));
  return table;
}

// A large entry with two segments and three cataloguing mistakes: the mistakes move no bound, the
// learned rows number every other record as the catalogue does, and the mistakes are what the
// report lists.
TEST(learn_author_table, a_few_wrong_records_move_no_segment) {
  const reference_table words = dictionary_with_given("U+1\t张\tzhang1\n");
  const std::vector<table_row> library{{u"张", u"zhang1", u"A", 400, 5}, {u"张", u"zhang1", u"L", 420, 10}};
  const std::vector<table_row> open{{u"张", u"zhang1", u"A", 700, 0}};
  reference_table source = test::engine_table(library);
  std::vector<catalogue_record> records;
  std::u16string process;
  for (const auto& [first, unused] : given)
    for (const auto& [second, unused2] : given) {
      const std::string name = std::string("张") + first + second;
      records.push_back({records.size() + 1, "", name, u16_to_utf8(number_author_name(u16(name), process, source, words))});
    }
  // Mistakes far from the bound and next to it.
  for (const std::size_t wrong : {3u, 150u, 230u}) records[wrong].number = "Z999";
  const learning_result result =
      learn_author_table(records, test::engine_table(open), words, learning_options{});
  ASSERT_EQ(result.entries.size(), 1u);
  EXPECT_EQ(u16_to_utf8(result.entries[0].rows), "A 400/5; L 420/10");
  learning_result measured = result;
  measure_agreement(records, checked_table(result), words, learning_options{}, measured);
  EXPECT_EQ(measured.agreeing, static_cast<long>(records.size()) - 3);
  ASSERT_EQ(measured.disagreements.size(), 3u);
  EXPECT_EQ(measured.disagreements[0].record.position, 4u);
  EXPECT_EQ(u16_to_utf8(measured.disagreements[0].learned), "Z400");
}

// An entry with one record shows its main number but not its sub-division table: it takes the
// open table's for the entry (a rare surname's small one), not the ten the common surnames learned,
// so that its other given names get the library's numbers too.
TEST(learn_author_table, an_entry_with_one_record_keeps_the_open_sub_division_table) {
  const reference_table words = dictionary_with_given("U+1\t张\tzhang1\nU+1\t李\tli3\n");
  const std::vector<table_row> library{{u"李", u"li3", u"A", 300, 5}, {u"张", u"zhang1", u"A", 400, 10}};
  const std::vector<table_row> open{{u"李", u"li3", u"A", 100, 5}, {u"张", u"zhang1", u"A", 700, 10}};
  reference_table source = test::engine_table(library);
  std::u16string process;
  const auto library_number = [&](const std::string& name) {
    return u16_to_utf8(number_author_name(u16(name), process, source, words));
  };
  std::vector<catalogue_record> records;
  for (const auto& [first, unused] : given)
    for (const auto& [second, unused2] : given) {
      const std::string name = std::string("张") + first + second;
      records.push_back({records.size() + 1, "", name, library_number(name)});
    }
  records.push_back({records.size() + 1, "", "李安伟", library_number("李安伟")});
  learning_result result = learn_author_table(records, test::engine_table(open), words, learning_options{});
  reference_table learned = checked_table(result);
  for (const char* name : {"李安伟", "李安白", "李平强", "李新丹"})
    EXPECT_EQ(u16_to_utf8(number_author_name(u16(name), process, learned, words)), library_number(name)) << name;
}

// A surname that the open table holds and the library's table lacks is numbered by the library as a
// rare surname, with the number of the reading before it and ".91": the learned table leaves it
// out, so that the engine numbers it so too. One numbered as rare only now and then stays.
TEST(learn_author_table, an_entry_the_library_numbers_as_a_rare_surname_is_left_out) {
  const reference_table words = dictionary_with_given("U+1\t张\tzhang1\nU+1\t仉\tzhang3\n");
  const std::vector<table_row> library{{u"张", u"zhang1", u"A", 400, 10}};
  const std::vector<table_row> open{{u"张", u"zhang1", u"A", 700, 10}, {u"仉", u"zhang3", u"A", 720, 5}};
  reference_table source = test::engine_table(library);
  std::u16string process;
  const auto library_number = [&](const std::string& name) {
    return u16_to_utf8(number_author_name(u16(name), process, source, words));
  };
  ASSERT_EQ(library_number("仉安"), "Z400.91");
  for (const std::size_t rare_count : {1u, 5u}) {
    std::vector<catalogue_record> records;
    for (const auto& [first, unused] : given)
      for (const auto& [second, unused2] : given) {
        const std::string name = std::string("张") + first + second;
        records.push_back({records.size() + 1, "", name, library_number(name)});
      }
    // Five records of 仉 as the library numbers them, or one beside four numbered by a table.
    for (std::size_t i = 0; i < 5; ++i) {
      const std::string name = std::string("仉") + given[i][0];
      records.push_back({records.size() + 1, "", name, i < rare_count ? library_number(name) : "Z720"});
    }
    learning_result result = learn_author_table(records, test::engine_table(open), words, learning_options{});
    const reference_table learned = checked_table(result);
    measure_agreement(records, learned, words, learning_options{}, result);
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_EQ(result.entries[1].words, u"仉");
    if (rare_count == 5) {
      EXPECT_EQ(result.entries[1].note, "left out: the library numbers 仉 as a rare surname (.91)");
      EXPECT_EQ(result.agreeing, static_cast<long>(records.size()));
    } else {
      EXPECT_EQ(result.entries[1].note, "learned");
      EXPECT_EQ(result.agreeing, static_cast<long>(records.size()) - 1);
    }
  }
}

// A catalogue numbered by a library's own table, with the noise of a real one: the learned table
// passes the check and numbers the held-out names as the library's table does.
TEST(learn_author_table, held_out_names_get_the_library_numbers) {
  std::mt19937 random(19);
  const test::synthetic_world world = test::make_world(random);
  const reference_table dictionary = dictionary_of(world.dictionary);
  const std::vector<table_row> library = test::library_table(world.open, world.syllables, random);
  {
    std::ostringstream problems;
    ASSERT_EQ(check_author_table(test::human_form(library), "library", problems).problems, 0) << problems.str();
  }
  const auto synthetic =
      test::synthetic_catalogue(library, dictionary, world.popularity, world.given_characters, 30000, 1.0, random);
  const std::vector<catalogue_record> records = catalogue_of(synthetic);
  learning_options options;
  options.holdout_percent = 10;
  learning_result result = learn_author_table(records, test::engine_table(world.open), dictionary, options);
  const reference_table learned = checked_table(result);
  measure_agreement(records, learned, dictionary, options, result);

  std::map<std::u16string, long> learned_from;
  for (const auto& record : records)
    if (!is_held_out(record.position, options.holdout_percent))
      ++learned_from[synthetic[record.position - 1].entry];
  reference_table table = learned;
  std::u16string process;
  long held_out = 0, agreeing = 0, large = 0, large_agreeing = 0;
  for (const auto& record : records) {
    if (!is_held_out(record.position, options.holdout_percent)) continue;
    const auto& truth = synthetic[record.position - 1];
    const bool agrees = u16_to_utf8(number_author_name(u16(truth.name), process, table, dictionary)) == truth.true_number;
    ++held_out;
    agreeing += agrees;
    if (learned_from[truth.entry] >= static_cast<long>(rich_entry_records)) {
      ++large;
      large_agreeing += agrees;
    }
  }
  ASSERT_GT(held_out, 2000);
  EXPECT_GE(agreeing * 100, held_out * 95) << agreeing << " of " << held_out;
  EXPECT_GE(large_agreeing * 100, large * 98) << large_agreeing << " of " << large;
}

}  // namespace
}  // namespace zzh
