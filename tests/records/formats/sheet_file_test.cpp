// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/sheet_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/xlsx_parts.h"

namespace zzh::test {
namespace {

const std::string csv = "著者,著者号\r\n张三,Z12\r\n欧阳修,O3\r\n";

std::string gb18030(const std::string& utf8) {
  std::string out, error;
  EXPECT_TRUE(convert_encoding(utf8, "UTF-8", "GB18030", out, error)) << error;
  return out;
}

std::string cells(const sheet& table) {
  std::string text;
  for (const auto& row : table.rows)
    for (const auto& cell : row.cells) text += cell.text + "|";
  return text;
}

// The encoding a CSV is read in: the one named, or else UTF-8, or GB18030 when the whole file reads
// as such; a file that neither reading takes is refused with the UTF-8 reading's fault.
TEST(sheet_file, a_csv_is_read_in_the_encoding_named_or_found) {
  const std::string bad = csv.substr(0, 10) + "\xFF\xFF" + csv.substr(10);
  const struct {
    std::string bytes, encoding;
    sheet_fault fault;
    std::string read_as;
    bool guessed;
    std::string error;
  } cases[] = {
      {csv, "", sheet_fault::none, "utf-8", false, ""},
      {"\xEF\xBB\xBF" + csv, "", sheet_fault::none, "utf-8", false, ""},
      {csv, "utf-8", sheet_fault::none, "utf-8", false, ""},
      {gb18030(csv), "", sheet_fault::none, "gb18030", true, ""},
      {gb18030(csv), "gbk", sheet_fault::none, "gb18030", false, ""},
      {gb18030(csv), "gb18030", sheet_fault::none, "gb18030", false, ""},
      {gb18030(csv), "utf-8", sheet_fault::not_text, "utf-8", false, "byte 0 is not valid UTF-8"},
      {bad, "", sheet_fault::not_text, "utf-8", false, "byte 10 is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding + ": " + c.error);
    sheet_file file;
    std::string error;
    EXPECT_EQ(read_sheet_file(c.bytes, "", c.encoding, file, error), c.fault);
    EXPECT_EQ(file.encoding, c.read_as);
    EXPECT_EQ(file.gb18030_guessed, c.guessed);
    EXPECT_FALSE(file.xlsx);
    if (c.fault == sheet_fault::none)
      EXPECT_EQ(cells(file.table), "著者|著者号|张三|Z12|欧阳修|O3|");
    else
      EXPECT_EQ(error, c.error);
  }
}

// A CSV cell holds at most what a workbook's cell may (xlsx_cell_limit characters, a character past
// U+FFFF counting two), quoted or not: one past it is refused as it is read, as a workbook's is.
TEST(sheet_file, a_csv_cell_past_a_cells_length_is_refused) {
  std::string full;
  for (std::size_t i = 0; i < xlsx_cell_limit / 4; ++i) full += "张三李四";
  std::string wide;
  for (std::size_t i = 0; i < xlsx_cell_limit / 2 + 1; ++i) wide += "\U00020000";
  const std::string refused = "cell 2 is longer than 1048576 characters, far more than a spreadsheet's cell holds";
  const struct {
    std::string bytes;
    std::string error;  // empty: read
  } cases[] = {
      {"著者,题名\r\n张三," + full + "\r\n", ""},
      {"著者,题名\r\n张三,\"" + full + "\"\r\n", ""},
      {"著者,题名\r\n张三," + full + "x\r\n", "row 2: " + refused},
      {"著者,题名\r\n张三,\"" + full + "x\"\r\n", "row 2: " + refused},
      {"著者," + wide + "\r\n", "row 1: " + refused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    sheet_file file;
    std::string error;
    EXPECT_EQ(read_sheet_file(c.bytes, "", "", file, error), c.error.empty() ? sheet_fault::none : sheet_fault::not_csv);
    EXPECT_EQ(error, c.error);
  }
}

TEST(sheet_file, a_workbook_is_read_by_its_sheet_name) {
  const std::string strings = "<si><t>著者</t></si><si><t>张三</t></si>";
  const std::string bytes =
      zip_of(workbook_parts(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData>)", strings,
                            R"(<sheetData><row r="2"><c r="A2" t="s"><v>1</v></c></row></sheetData>)"));
  const struct {
    std::string name;
    sheet_fault fault;
    std::size_t chosen;
    std::string cells;
  } cases[] = {
      {"", sheet_fault::none, 0, "著者|"},
      {"其他", sheet_fault::none, 1, "张三|"},
      {"无", sheet_fault::no_such_sheet, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sheet_file file;
    std::string error;
    EXPECT_EQ(read_sheet_file(bytes, c.name, "gb18030", file, error), c.fault) << error;
    EXPECT_TRUE(file.xlsx);
    EXPECT_EQ(file.chosen, c.chosen);
    EXPECT_EQ(cells(file.table), c.cells);
  }
  sheet_file file;
  std::string error;
  EXPECT_EQ(read_sheet_file("PK\x03\x04 no archive", "", "", file, error), sheet_fault::not_workbook);
  EXPECT_NE(error.find("not an XLSX file"), std::string::npos) << error;
}

}  // namespace
}  // namespace zzh::test
