// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table build / export: a library's own table is validated row by row (one bad row per check
// below), packed only when it is clean, and exported back in the same human form.

#include "tools/cli/table_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>

#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "util/text_utils.h"

namespace {

namespace fs = std::filesystem;

// Runs the command-line build and export functions on small tab-separated tables in a temporary
// folder. Each test writes its input through the fixture's write(), hands the path to table_build
// or table_export, and judges the outcome by the returned bool, the text in err and the files left
// in m_dir. header and good_rows together make the one valid table, which the bad-row cases
// extend, so a row added to good_rows shifts the line numbers those cases expect.
constexpr const char* header = "surname\treading\tsegment\tnumber\tsubtable\n";
// A clean table: a segmented surname, a second character of the same reading, a compound surname.
constexpr const char* good_rows =
    "欧\tou1\tA\t5\t3\n"
    "欧阳\tou1yang2\tA\t8\t10\n"
    "张\tzhang1\tA\t100\t10\n"
    "张\tzhang1\tL\t110\t5\n"
    "章\tzhang1\tA\t115\t0\n";

// Gives each test a folder of its own, so a wincon.dll found there can only come from that test.
class table_io : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps test processes that run at the same time out of each other's folder.
    std::random_device rd;
    m_dir = fs::temp_directory_path() / ("zzh_table_io_" + std::to_string(rd()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path write(const std::string& name, const std::string& text) {
    const fs::path p = m_dir / name;
    // EXPECT, because gtest's ASSERT macros return without a value and so cannot stand in a
    // function that returns a path.
    EXPECT_TRUE(zzh::write_file_bytes(p, text));
    return p;
  }

  fs::path m_dir;
};

TEST_F(table_io, build_encodes_the_main_numbers_and_export_gives_the_table_back) {
  const fs::path source = write("table.tsv", std::string(header) + good_rows);
  std::ostringstream err;
  ASSERT_TRUE(zzh::cli::table_build(source, m_dir / "wincon.dll", err)) << err.str();
  EXPECT_EQ(err.str(), "");

  const auto bytes = zzh::read_file_bytes(m_dir / "wincon.dll");
  ASSERT_TRUE(bytes);
  const auto plain = zzh::open_container(*bytes);
  // The packed text has no header line: what stands before the first line end is already the first
  // row, with its main number 5 stored as 5 + 3 + 3 + 111 + 117 = 239.
  ASSERT_TRUE(plain);
  // l_no = main + l_ff + length + code of the first and of the second-to-last letter.
  EXPECT_EQ(zzh::u16_to_utf8(plain->substr(0, plain->find(u'\n'))),
            "欧\tou1\tA\t" + std::to_string(5 + 3 + 3 + 'o' + 'u') + "\t3");

  ASSERT_TRUE(zzh::cli::table_export(m_dir / "wincon.dll", m_dir / "back.tsv", err)) << err.str();
  // The export must undo that encoding, 239 back to 5, and restore the header, byte for byte. A
  // missing file reads as "" and fails the comparison.
  EXPECT_EQ(zzh::read_file_bytes(m_dir / "back.tsv").value_or(""), std::string(header) + good_rows);
}

TEST_F(table_io, spreadsheet_line_ends_and_byte_order_mark_are_accepted) {
  std::string text = "\xEF\xBB\xBF" + std::string(header) + good_rows + "\n";
  // Inserting "\r" at i pushes the line feed to i + 1, so the step of 2 lands just behind it; a
  // smaller step would find the same line feed again without end. The extra "\n" in the text above
  // also puts a blank last line to the test.
  for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos; i += 2) text.insert(i, "\r");
  std::ostringstream err;
  EXPECT_TRUE(zzh::cli::table_build(write("table.tsv", text), m_dir / "wincon.dll", err)) << err.str();
}

TEST_F(table_io, every_problem_is_reported_with_its_line_and_nothing_is_written) {
  const struct {
    const char* row;
    const char* reason;
  } cases[] = {
      {"张\tzhang1\tA\t100\n", ":7: expected 5 columns, got 4"},
      {"abc\tzhang1\tA\t200\t0\n", ":7: surname \"abc\" has a character outside U+4E00..U+9FA5"},
      {"张\tZhang1\tA\t200\t0\n", ":7: reading \"Zhang1\" must be lower-case pinyin"},
      {"张\tzhang15\tA\t200\t0\n", ":7: reading \"zhang15\" must be lower-case pinyin"},
      {"赵\tzhao4\ta\t200\t0\n", ":7: segment \"a\" must be upper case"},
      {"赵\tzhao4\t\t200\t0\n", ":7: empty segment"},
      {"赵\tzhao4\tA1\t200\t0\n", ":7: segment \"A1\" must be upper-case letters A-Z"},
      {"赵\tzhao4\tA\t200\t4\n", ":7: unknown sub-division table \"4\" (0, 2, 3, 5 or 10)"},
      {"赵\tzhao4\tA\t-3\t0\n", ":7: main number \"-3\" is not a decimal number"},
      {"赵\tzhao4\tA\t32760\t10\n", ":7: main number 32760 with its sub-numbers passes 32767"},
      {"赵\tzhao4\tA\t115\t0\n", ":7: main number 115 overlaps 115..115 of line 6"},
      {"王\twang2\tA\t900\t0\n", ":7: reading \"wang2\" sorts before \"zhang1\" of line 6"},
      {"赵\tzhao4\tB\t200\t0\n", ":7: the first segment of 赵 zhao4 must be A, not \"B\""},
      {"章\tzhang1\tA\t200\t0\n", ":7: segment \"A\" does not follow \"A\" of line 6"},
  };
  for (const auto& c : cases) {
    const fs::path source = write("bad.tsv", std::string(header) + good_rows + c.row);
    std::ostringstream err;
    EXPECT_FALSE(zzh::cli::table_build(source, m_dir / "wincon.dll", err)) << c.row;
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << c.row << "\n" << err.str();
    // Exactly one problem: each added row must break a single rule, or the count would change.
    EXPECT_NE(err.str().find("1 problem;"), std::string::npos) << c.row << "\n" << err.str();
    EXPECT_FALSE(fs::exists(m_dir / "wincon.dll")) << c.row;
  }
}

TEST_F(table_io, a_missing_header_or_an_empty_table_is_refused) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {good_rows, ":1: expected the header line"},
      {header, ":1: the table has no rows"},
      {"", ":1: expected the header line"},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    EXPECT_FALSE(zzh::cli::table_build(write("t.tsv", c.text), m_dir / "wincon.dll", err)) << c.text;
    EXPECT_NE(err.str().find(c.reason), std::string::npos) << err.str();
  }
}

TEST_F(table_io, unreadable_inputs_fail_with_a_reason) {
  std::ostringstream err;
  EXPECT_FALSE(zzh::cli::table_build(m_dir / "missing.tsv", m_dir / "wincon.dll", err));
  EXPECT_FALSE(zzh::cli::table_export(m_dir / "missing.dll", m_dir / "t.tsv", err));
  EXPECT_FALSE(zzh::cli::table_export(write("plain.dll", good_rows), m_dir / "t.tsv", err));
  // err collects the messages of all three calls; this one belongs to the last, whose input is
  // readable text but no container.
  EXPECT_NE(err.str().find("not an author number table container"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(m_dir / "t.tsv"));
}

}  // namespace
