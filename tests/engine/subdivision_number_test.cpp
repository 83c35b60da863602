// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/subdivision_number.h"

#include <gtest/gtest.h>

#include <string>

TEST(subdivision_number, ranges) {
  const struct {
    int table;
    bool is_double;
    const char16_t* letter;
    int want;
  } cases[] = {
      {10, true, u"z", 9},  {10, true, u"A", 0},    {10, true, u"Y", 8},  {10, true, u"Q", 5},
      {10, false, u"U", 8}, {10, false, u"V", 9},   {10, false, u"M", 4}, {5, false, u"N", 3},
      {5, false, u"O", 4},  {5, false, u"M", 2},    {5, true, u"Y", 4},   {5, true, u"H", 1},
      {3, false, u"I", 1},  {3, true, u"I", 0},     {3, true, u"W", 2},   {2, true, u"P", 0},
      {2, false, u"P", 1},  {2, true, u"Q", 1},     {4, true, u"Z", 0},   {7, false, u"Z", 0},
      {0, true, u"Z", 0},   {-10, true, u"Z", 0},   {10, true, u"", 0},   {10, true, u"9", 0},
      {10, false, u"ü", 0}, {10, true, u"WANG", 7},  // judged by the first letter only
  };
  for (const auto& c : cases)
    EXPECT_EQ(zzh::subdivision_number(static_cast<std::int16_t>(c.table), c.is_double, c.letter), c.want)
        << c.table << (c.is_double ? " double " : " single ") << std::u16string(c.letter).size();
}

TEST(subdivision_number, every_letter_has_one_number_per_column) {
  for (int table : {2, 3, 5, 10}) {
    for (bool is_double : {true, false}) {
      int previous = 0;
      for (char16_t c = u'A'; c <= u'Z'; ++c) {
        const int sub =
            zzh::subdivision_number(static_cast<std::int16_t>(table), is_double, std::u16string(1, c));
        EXPECT_TRUE(sub == previous || sub == previous + 1) << table << " " << static_cast<char>(c);
        previous = sub;
      }
      EXPECT_EQ(previous, table - 1) << table;
    }
  }
}

TEST(subdivision_number, the_ranges_a_table_checker_gets_are_the_tables_own) {
  // What a library's own table may name, and the largest number each table gives (its Z, in either
  // column), so that the checker leaves exactly that much room after a main number.
  const auto ranges = zzh::subdivision_ranges();
  ASSERT_EQ(ranges.size(), 4u);
  int previous_table = 0;
  for (const auto& range : ranges) {
    EXPECT_GT(range.table, previous_table);
    previous_table = range.table;
    for (bool is_double : {true, false})
      EXPECT_EQ(zzh::subdivision_number(range.table, is_double, u"Z"), range.largest) << range.table;
  }
}

TEST(subdivision_number, a_double_name_reads_its_second_character_a_single_name_its_last_letter) {
  const struct {
    std::size_t given_length;
    const char16_t *pinyin, *want;  // pinyin: the second character's for a double name, else its own
  } cases[] = {
      {2, u"WANG", u"W"}, {3, u"LI", u"L"}, {2, u"", u""},
      {1, u"WANG", u"G"}, {1, u"E", u""},   {1, u"", u""},  // a one-letter single name adds none
  };
  for (const auto& c : cases)
    EXPECT_EQ(zzh::subdivision_letter(zzh::is_double_name(c.given_length), c.pinyin), c.want)
        << c.given_length << " " << std::u16string(c.pinyin).size();
}
