// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The checker of a library's own table: one bad row per check, the header and empty tables, the
// syllable warning, and the counts of a clean table.

#include "engine/check_author_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "util/text_utils.h"

namespace {

constexpr const char* header = "surname\treading\tsegment\tnumber\tsubtable\n";
// A clean table: a segmented surname, a second character of the same reading, a compound surname.
constexpr const char* good_rows =
    "欧\tou1\tA\t5\t3\n"
    "欧阳\tou1yang2\tA\t8\t10\n"
    "张\tzhang1\tA\t100\t10\n"
    "张\tzhang1\tL\t110\t5\n"
    "章\tzhang1\tA\t115\t0\n";

// Messages collect in err, so a test that reuses one stream for several checks still finds the
// earlier messages there and must search the text rather than compare all of it.
zzh::checked_author_table check(const std::string& text, std::ostringstream& err) {
  return zzh::check_author_table(zzh::u16(text), "t.tsv", err);
}

TEST(check_author_table, a_clean_table_gives_its_rows_and_counts) {
  // A spreadsheet's CR LF line ends, byte order mark and trailing blank line are accepted.
  std::string text = "\xEF\xBB\xBF" + std::string(header) + good_rows + "\n";
  // Putting the CR in at i moves the line feed to i + 1, so the search goes on from i + 2. A step
  // of 1 would find the same line feed again without end.
  for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos; i += 2) text.insert(i, "\r");
  std::ostringstream err;
  const auto checked = check(text, err);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(checked.problems, 0);
  EXPECT_EQ(checked.warnings, 0);
  ASSERT_EQ(checked.rows.size(), 5u);
  // 欧, 欧阳, 张 and 章 make four; the two segments of 张 count as one surname.
  EXPECT_EQ(checked.surnames, 4);
  EXPECT_EQ(checked.rows[3].segment, u"L");
  EXPECT_EQ(checked.rows[3].main_number, 110);
  EXPECT_EQ(checked.rows[3].subdivision_table, 5);
  EXPECT_EQ(checked.rows[3].line, 5);
}

TEST(check_author_table, every_problem_is_reported_with_its_line_and_no_rows_are_given) {
  // The two upper-limit cases pass 32767 only through their sub-numbers: 32760 with table 10
  // reaches 32769, and 32764 with table 5 reaches 32768.
  const struct {
    const char* row;
    const char* reason;
  } cases[] = {
      {"张\tzhang1\tA\t100\n", "t.tsv:7: expected 5 columns, got 4"},
      {"abc\tzhang1\tA\t200\t0\n", "t.tsv:7: surname \"abc\" has a character outside U+4E00..U+9FA5"},
      {"𠮷\tzhang1\tA\t200\t0\n", "t.tsv:7: surname \"𠮷\" has a character outside U+4E00..U+9FA5"},
      {"张\tZhang1\tA\t200\t0\n", "t.tsv:7: reading \"Zhang1\" must be lower-case pinyin"},
      {"张\tzhang15\tA\t200\t0\n", "t.tsv:7: reading \"zhang15\" must be lower-case pinyin"},
      {"赵\tzhao4\ta\t200\t0\n", "t.tsv:7: segment \"a\" must be upper case"},
      {"赵\tzhao4\t\t200\t0\n", "t.tsv:7: empty segment"},
      {"赵\tzhao4\tA1\t200\t0\n", "t.tsv:7: segment \"A1\" must be upper-case letters A-Z"},
      {"赵\tzhao4\tA\t200\t4\n", "t.tsv:7: unknown sub-division table \"4\" (0, 2, 3, 5 or 10)"},
      {"赵\tzhao4\tA\t-3\t0\n", "t.tsv:7: main number \"-3\" is not a decimal number"},
      {"赵\tzhao4\tA\t32760\t10\n", "t.tsv:7: main number 32760 with its sub-numbers passes 32767"},
      {"赵\tzhao4\tA\t32764\t5\n", "t.tsv:7: main number 32764 with its sub-numbers passes 32767"},
      {"赵\tzhao4\tA\t115\t0\n", "t.tsv:7: main number 115 overlaps 115..115 of line 6"},
      {"王\twang2\tA\t900\t0\n", "t.tsv:7: reading \"wang2\" sorts before \"zhang1\" of line 6"},
      {"赵\tzhao4\tB\t200\t0\n", "t.tsv:7: the first segment of 赵 zhao4 must be A, not \"B\""},
      {"章\tzhang1\tA\t200\t0\n", "t.tsv:7: segment \"A\" does not follow \"A\" of line 6"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    const auto checked = check(std::string(header) + good_rows + c.row, err);
    EXPECT_EQ(checked.problems, 1) << c.row << "\n" << err.str();
    // One bad row holds back the five good ones too, so the caller gets no partial table.
    EXPECT_TRUE(checked.rows.empty()) << c.row;
    // rfind from position 0 can match only at the very start, which makes this a test for a
    // prefix.
    EXPECT_EQ(err.str().rfind(c.reason, 0), 0u) << c.row << "\n" << err.str();
  }
}

TEST(check_author_table, the_room_for_sub_numbers_comes_from_the_previous_row_s_table) {
  // Table 10 gives sub-numbers up to 9: 100..109 is taken, 110 is free.
  std::ostringstream err;
  EXPECT_EQ(check(std::string(header) + "张\tzhang1\tA\t100\t10\n张\tzhang1\tB\t109\t0\n", err).problems, 1);
  EXPECT_NE(err.str().find("overlaps 100..109"), std::string::npos) << err.str();
  // Only the count is tested here, since err still holds the overlap message of the first check.
  EXPECT_EQ(check(std::string(header) + "张\tzhang1\tA\t100\t10\n张\tzhang1\tB\t110\t0\n", err).problems, 0);
}

TEST(check_author_table, a_traditional_form_may_repeat_its_simplified_form_s_rows) {
  // The 張 rows match those of 张 in reading, segment, number and table; only the surname differs.
  const std::string rows = std::string(header) + "张\tzhang1\tA\t100\t10\n张\tzhang1\tH\t110\t10\n" +
                           "張\tzhang1\tA\t100\t10\n張\tzhang1\tH\t110\t10\n";
  std::ostringstream err;
  EXPECT_EQ(check(rows + "章\tzhang1\tA\t120\t0\n", err).problems, 0) << err.str();
  // The row after the repeated ones must still clear the sub-numbers of 张 H (110..119).
  EXPECT_EQ(check(rows + "章\tzhang1\tA\t119\t0\n", err).problems, 1);
  EXPECT_NE(err.str().find("main number 119 overlaps 110..119 of line 3"), std::string::npos) << err.str();
  // Repeating the numbers under another segment is an overlap, not a shared row.
  EXPECT_EQ(check(std::string(header) + "张\tzhang1\tA\t100\t10\n张\tzhang1\tH\t110\t10\n" +
                      "張\tzhang1\tA\t110\t10\n",
                  err)
                .problems,
            1);
}

TEST(check_author_table, a_missing_header_or_an_empty_table_is_refused) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {good_rows, "t.tsv:1: expected the header line"},
      {header, "t.tsv:1: the table has no rows"},
      {"", "t.tsv:1: expected the header line"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    // The number of problems is left open; what matters is that the table is refused for the
    // stated reason.
    EXPECT_GT(check(c.text, err).problems, 0) << c.text;
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
  }
}

TEST(check_author_table, a_reading_with_another_syllable_count_than_its_surname_is_a_warning) {
  std::ostringstream err;
  const auto checked =
      check(std::string(header) + "欧阳\tou1\tA\t8\t0\n欧阳\tou1\tB\t9\t0\n司\tsi1ma3\tA\t20\t0\n", err);
  EXPECT_EQ(checked.problems, 0);
  // A warning, unlike a problem, leaves the rows in the result.
  EXPECT_EQ(checked.rows.size(), 3u);
  EXPECT_EQ(checked.warnings, 2) << "once per surname and reading, not per segment\n" << err.str();
  EXPECT_EQ(err.str(),
            "t.tsv:2: warning: reading \"ou1\" has 1 syllable but surname 欧阳 has 2 characters\n"
            "t.tsv:4: warning: reading \"si1ma3\" has 2 syllables but surname 司 has 1 character\n");
}

// A file with a problem on each of its lines (a random or foreign file) gets the first lines of its
// report and one line that counts the rest; the counts are of every problem and warning.
TEST(check_author_table, a_long_report_is_cut_with_a_count_of_the_rest) {
  const auto rows = [](int count, const char* row) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row;
    return text;
  };
  const struct {
    int bad, warned;  // rows with a problem, then rows with a warning only
    const char* last;
  } cases[] = {
      {zzh::shown_check_lines, 0, "t.tsv:101: expected 5 columns, got 1\n"},
      {zzh::shown_check_lines + 1, 0, "t.tsv: 1 more problem not shown\n"},
      {250, 0, "t.tsv: 150 more problems not shown\n"},
      {99, 3, "t.tsv: 2 more warnings not shown\n"},
      {150, 4, "t.tsv: 50 more problems and 4 more warnings not shown\n"},
  };
  for (const auto& c : cases) {
    // One syllable too many in each, one surname after another.
    const char* warned_rows[] = {"马\tma1ma1\tA\t10\t0\n", "欧\tou1ou1\tA\t20\t0\n", "司\tsi1si1\tA\t30\t0\n",
                                 "张\tzhang1zhang1\tA\t40\t0\n"};
    std::string warned;
    for (int i = 0; i < c.warned; ++i) warned += warned_rows[i];
    std::ostringstream err;
    const auto checked = check(std::string(header) + rows(c.bad, "x\n") + warned, err);
    EXPECT_EQ(checked.problems, c.bad);
    EXPECT_EQ(checked.warnings, c.warned);
    const std::string report = err.str();
    const long lines = static_cast<long>(std::count(report.begin(), report.end(), '\n'));
    const long all = c.bad + c.warned;
    EXPECT_EQ(lines, all > zzh::shown_check_lines ? zzh::shown_check_lines + 1 : all) << c.bad;
    EXPECT_TRUE(report.ends_with(c.last)) << c.bad << "\n" << report.substr(report.size() - 200);
  }
}

// Tone digits are optional, so ouyang must split without them; the vowels of xiao3 stay one
// syllable, and ng2 counts as one with no vowel at all.
TEST(check_author_table, pinyin_syllables) {
  const struct {
    const char* reading;
    int want;
  } cases[] = {
      {"zhang1", 1}, {"ou1yang2", 2}, {"ouyang", 2}, {"xiao3", 1},   {"shang4guan1", 2},
      {"lve4", 1},   {"de", 1},       {"ng2", 1},    {"ou1yang", 2}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(zzh::pinyin_syllables(zzh::u16(c.reading)), c.want) << c.reading;
}

}  // namespace
