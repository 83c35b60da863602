// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/reference_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/temp_dir.h"
#include "util/text_utils.h"

using zzh::u16;

namespace {

zzh::reference_table author_table(const char* rows) {
  zzh::reference_table t(zzh::author_table_definition());
  t.load_text(u16(rows));
  return t;
}

std::u16string text(const zzh::reference_table& t, const char* column, long row) {
  return t.get_text(column, row).value_or(u"<none>");
}

constexpr const char* three_surnames =
    "王\twang2\tA\t1\t0\n"
    "张\tzhang1\tA\t2\t10\n"
    "王\twang2\tH\t3\t0\n"
    "张\tzhang1\tM\t4\t5\n"
    "它's\tta1\tA\t5\t0\n";

}  // namespace

// The engine names columns by their places; these are the definitions' columns of those names.
TEST(reference_table, column_places_are_the_definitions_columns) {
  const auto& author = zzh::author_table_definition().columns;
  const auto& dictionary = zzh::pronunciation_dictionary_definition().columns;
  ASSERT_EQ(author.size(), 5u);
  ASSERT_EQ(dictionary.size(), 3u);
  EXPECT_EQ(author[zzh::author_column::word].name, "word");
  EXPECT_EQ(author[zzh::author_column::reading].name, "reading");
  EXPECT_EQ(author[zzh::author_column::segment].name, "segment");
  EXPECT_EQ(author[zzh::author_column::stored_number].name, "stored_number");
  EXPECT_EQ(author[zzh::author_column::subdivision_table].name, "subdivision_table");
  EXPECT_EQ(dictionary[zzh::dictionary_column::order].name, "order");
  EXPECT_EQ(dictionary[zzh::dictionary_column::character].name, "character");
  EXPECT_EQ(dictionary[zzh::dictionary_column::reading].name, "reading");
}

TEST(reference_table, loads_rows_in_file_order) {
  auto t = author_table(three_surnames);
  EXPECT_EQ(t.row_count(), 5);
  EXPECT_EQ(text(t, "word", 2), u"张");
  EXPECT_EQ(t.get_number("stored_number", 4), 4);
  EXPECT_EQ(t.get_number("subdivision_table", 2), 10);
}

TEST(reference_table, each_filter_starts_from_all_rows) {
  auto t = author_table(three_surnames);
  t.set_condition(zzh::equals(zzh::author_column::word, u"王"));
  EXPECT_EQ(t.row_count(), 5);  // recorded, not applied yet
  t.select();
  ASSERT_EQ(t.row_count(), 2);
  EXPECT_EQ(text(t, "segment", 2), u"H");
  t.set_condition(zzh::equals(zzh::author_column::word, u"张"));
  t.select();
  ASSERT_EQ(t.row_count(), 2);  // not narrowed by the 王 filter before it
  EXPECT_EQ(t.get_number("stored_number", 1), 2);
  EXPECT_EQ(t.get_number("stored_number", 2), 4);
  t.select();  // the condition is kept
  EXPECT_EQ(t.row_count(), 2);
}

TEST(reference_table, conditions_are_literal_and_exact) {
  auto t = author_table(three_surnames);
  const struct {
    zzh::condition cond;
    long want;
  } cases[] = {
      {zzh::equals(zzh::author_column::word, u"它's"), 1},
      {zzh::equals(zzh::author_column::word, u"它'"), 0},
      {zzh::equals(zzh::author_column::word, u"' or '1'='1"), 0},
      {zzh::equals(zzh::author_column::word, u""), 0},
      {zzh::both(zzh::equals(zzh::author_column::word, u"张"), zzh::equals(zzh::author_column::reading, u"zhang1")), 2},
      {zzh::both(zzh::equals(zzh::author_column::word, u"张"), zzh::equals(zzh::author_column::reading, u"zhang")), 0},
      {zzh::at_most(zzh::author_column::reading, u"wang2"), 3},  // ta1 sorts before wang2
      {zzh::at_most(zzh::author_column::reading, u"zh"), 3},     // zhang1 is longer than its prefix zh, so greater
      {zzh::at_most(zzh::author_column::reading, u"zhang1"), 5},
      {zzh::at_most(zzh::author_column::reading, u""), 0},
  };
  for (const auto& c : cases) {
    t.set_condition(c.cond);
    t.select();
    EXPECT_EQ(t.row_count(), c.want) << zzh::u16_to_utf8(c.cond.parts.back().value);
  }
}

TEST(reference_table, find_returns_first_visible_match) {
  zzh::reference_table d(zzh::pronunciation_dictionary_definition());
  d.load_text(u"U+4E50\t乐\tle4\nU+5F20\t张\tzhang1\nU+4E50\t乐\tyue4\n");
  EXPECT_EQ(d.find_row(zzh::equals(zzh::dictionary_column::character, u"乐"), 1, d.row_count()), 1);
  EXPECT_EQ(d.find_row(zzh::equals(zzh::dictionary_column::character, u"乐"), 2, 3), 3);
  EXPECT_EQ(d.find_row(zzh::equals(zzh::dictionary_column::character, u"王"), 1, 3), 0);

  auto t = author_table(three_surnames);
  t.set_condition(zzh::equals(zzh::author_column::word, u"张"));
  t.select();
  EXPECT_EQ(t.find_row(zzh::equals(zzh::author_column::segment, u"M"), 1, t.row_count()), 2);  // counts visible rows
  EXPECT_EQ(t.row_count(), 2);                                               // find changes no filter
  t.set_condition(zzh::equals(zzh::author_column::word, u"无"));
  t.select();
  EXPECT_EQ(t.row_count(), 0);
  EXPECT_EQ(t.find_row(zzh::equals(zzh::author_column::segment, u"A"), 1, t.row_count()), 0);
}

TEST(reference_table, cell_read_outside_the_view_is_reported) {
  auto t = author_table(three_surnames);
  t.set_condition(zzh::equals(zzh::author_column::word, u"王"));
  t.select();
  EXPECT_FALSE(t.get_text("word", 0));
  EXPECT_FALSE(t.get_text("word", 3));  // a row exists there in the full list, but not in the view
  EXPECT_FALSE(t.get_number("stored_number", -1));
  EXPECT_FALSE(t.get_text("no_such_column", 1));
  EXPECT_FALSE(t.set_condition(zzh::equals(5, u"x")));  // past the last column
  EXPECT_FALSE(t.set_condition(zzh::equals(-1, u"x")));
  EXPECT_EQ(t.find_row(zzh::equals(5, u"王"), 1, t.row_count()), 0);
}

TEST(reference_table, malformed_lines_keep_their_columns) {
  auto t = author_table(
      "\xEF\xBB\xBF甲\tjia3\tA\t12\t2\r\n"   // byte-order mark and CR LF
      "乙\tyi3\r\n"                          // missing fields: empty text, number 0
      "\n"                                   // a blank line is no row
      "丙\tbing3\tB\tx12\t3\textra\tmore\n"  // bad number reads 0, extra fields ignored
      "丁\tding1\tC\t 7 \t99999999999\n"     // spaces around a number; out of range reads 0
      "戊\t\xFF\tD\t-5\t+2");                // invalid byte, no final line feed, signs
  ASSERT_EQ(t.row_count(), 5);
  EXPECT_EQ(text(t, "word", 1), u"甲");
  EXPECT_EQ(text(t, "reading", 1), u"jia3");
  EXPECT_EQ(t.get_number("subdivision_table", 1), 2);
  EXPECT_EQ(text(t, "segment", 2), u"");
  EXPECT_EQ(t.get_number("stored_number", 2), 0);
  EXPECT_EQ(t.get_number("stored_number", 3), 0);
  EXPECT_EQ(t.get_number("subdivision_table", 3), 3);
  EXPECT_EQ(t.get_number("stored_number", 4), 7);
  EXPECT_EQ(t.get_number("subdivision_table", 4), 0);
  EXPECT_EQ(text(t, "reading", 5), u"\uFFFD");
  EXPECT_EQ(t.get_number("stored_number", 5), -5);
  EXPECT_EQ(t.get_number("subdivision_table", 5), 2);
}

TEST(reference_table, load_rows_from_files_and_streams) {
  zzh::test::temp_dir dir;
  zzh::reference_table missing(zzh::pronunciation_dictionary_definition());
  EXPECT_LT(missing.load_rows(dir / "none.txt"), 0);
  EXPECT_EQ(missing.row_count(), 0);
  EXPECT_LT(missing.load_rows(dir.path()), 0);  // a directory is no readable file

  zzh::reference_table empty(zzh::pronunciation_dictionary_definition());
  EXPECT_EQ(empty.load_rows(dir.write("empty.txt", "")), 0);
  EXPECT_EQ(empty.row_count(), 0);

  zzh::reference_table named(zzh::pronunciation_dictionary_definition());
  EXPECT_EQ(named.load_rows(dir.write("汉字.txt", "U+5F20\t张\tzhang1\n")), 1);

  std::istringstream in("U+5F20\t张\tzhang1\nU+4E09\t三\tsan1\n");
  zzh::reference_table streamed(zzh::pronunciation_dictionary_definition());
  EXPECT_EQ(streamed.load_rows(in), 2);
  EXPECT_EQ(text(streamed, "reading", 2), u"san1");
}

// Copies are the light per-request views: they share the loaded rows but each keeps its own
// condition, and a load into one leaves the rows of the others as they were.
TEST(reference_table, copies_share_rows_but_not_conditions) {
  auto t = author_table(three_surnames);
  zzh::reference_table view = t;
  EXPECT_EQ(view.rows(), t.rows());
  t.set_condition(zzh::equals(zzh::author_column::word, u"王"));
  t.select();
  view.set_condition(zzh::equals(zzh::author_column::word, u"张"));
  view.select();
  ASSERT_EQ(t.row_count(), 2);
  ASSERT_EQ(view.row_count(), 2);
  EXPECT_EQ(t.get_number("stored_number", 2), 3);
  EXPECT_EQ(view.get_number("stored_number", 2), 4);

  const zzh::reference_table over_rows(t.rows());  // a fresh view over the same rows: all visible
  EXPECT_EQ(over_rows.row_count(), 5);
  t.load_text(u"王\twang2\tP\t6\t0\n");
  EXPECT_EQ(t.row_count(), 3);
  EXPECT_EQ(view.total_rows(), 5);
  EXPECT_EQ(over_rows.total_rows(), 5);
}
