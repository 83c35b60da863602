// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/sheet_numbering.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <sstream>

#include "data/file_io.h"
#include "tests/records/report_lines.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace zzh::test {
namespace {

// Reduces a table to its cell texts, dropping kinds, formulas and formats. Rows keep their own
// lengths, so comparing two results also catches a cell added to or missing from a row.
std::vector<std::vector<std::string>> texts_of(const sheet& table) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : table.rows) {
    rows.emplace_back();
    for (const auto& cell : row) rows.back().push_back(cell.text);
  }
  return rows;
}

// Parses text that the test expects to be valid CSV. A parse failure is recorded with EXPECT_TRUE
// because ASSERT_TRUE cannot be used in a function that returns a value, so the caller still gets
// a table and carries on.
sheet csv_table(const std::string& text) {
  sheet table;
  csv_layout layout;
  std::string error;
  EXPECT_TRUE(parse_csv(text, table, layout, error)) << error;
  return table;
}

TEST(sheet_numbering, fills_or_adds_the_number_column_and_keeps_every_other_cell) {
  // From here on the name session means this object and hides the type. The expected numbers come
  // from the same session as the numbering, so they follow the fixture tables and are not written
  // out by hand.
  session session(hint_tables());
  const std::string zhai = window_number(session, "翟三", "zhai2");
  const std::string zhang = window_number(session, "张三", "");
  struct case_t {
    const char* name;
    std::string csv;
    sheet_options options;
    std::vector<std::vector<std::string>> want;
    long numbered, kept, without_name;
  };
  // Columns given as digits count from 1: in the header x,y,z,w, "2" is y with the name, "3" is z
  // with the pinyin and "4" is w, whose empty cell gets the number.
  sheet_options by_number;
  by_number.column = "2";
  by_number.pinyin_column = "3";
  by_number.into = "4";
  sheet_options overwrite;
  overwrite.pinyin_column = "拼音";
  overwrite.overwrite = true;
  sheet_options pinyin;
  pinyin.pinyin_column = "拼音";
  // In the first case the row 书,张三 is one cell short, so it is padded with an empty pinyin cell
  // before its number lands under 著者号. The row without a name stays at three cells. That gives 2
  // numbered, 0 kept, 1 without name.
  const case_t cases[] = {
      {"new column",
       "题名,作者,拼音\n书,翟三,zhai san\n书,张三\n书,,\n",
       pinyin,
       {{"题名", "作者", "拼音", "著者号"},
        {"书", "翟三", "zhai san", zhai},
        {"书", "张三", "", zhang},
        {"书", "", ""}},
       2,
       0,
       1},
      {"existing column kept",
       "著者,拼音,著者号\n翟三,zhai,OLD\n张三,,\n",
       pinyin,
       {{"著者", "拼音", "著者号"}, {"翟三", "zhai", "OLD"}, {"张三", "", zhang}},
       1,
       1,
       0},
      {"overwrite",
       "著者,拼音,著者号\n翟三,zhai,OLD\n",
       overwrite,
       {{"著者", "拼音", "著者号"}, {"翟三", "zhai", zhai}},
       1,
       0,
       0},
      {"columns by number",
       "x,y,z,w\n1,翟三,zhai,\n",
       by_number,
       {{"x", "y", "z", "w"}, {"1", "翟三", "zhai", zhai}},
       1,
       0,
       0},
  };
  for (const auto& c : cases) {
    // number_sheet edits the table in place, so each case parses its own and starts with a new
    // report.
    sheet table = csv_table(c.csv);
    std::ostringstream report;
    batch_report names{nullptr};
    const sheet_run run = number_sheet(table, c.options, session, nullptr, lines_into(report), names);
    ASSERT_FALSE(run.failed) << c.name << run.error;
    EXPECT_EQ(texts_of(table), c.want) << c.name;
    EXPECT_EQ(run.counts.numbered, c.numbered) << c.name;
    EXPECT_EQ(run.counts.kept, c.kept) << c.name;
    EXPECT_EQ(run.counts.without_name, c.without_name) << c.name;
  }
  // Neither heading is taken for a name column, so the default options fail; the cases above had
  // 作者 or 著者 found without being told.
  sheet table = csv_table("题名,备注\n书,x\n");
  std::ostringstream report;
  batch_report names{nullptr};
  EXPECT_TRUE(number_sheet(table, {}, session, nullptr, lines_into(report), names).failed);
  sheet_options missing;
  missing.column = "著者名";
  EXPECT_TRUE(number_sheet(table, missing, session, nullptr, lines_into(report), names).failed);
}

// A workbook written with libxlsxwriter itself: text, a date-formatted number, a formula with its
// cached value, a boolean, a gap, and a second sheet.
std::string make_workbook(const temp_dir& dir) {
  const auto path = dir / "in.xlsx";
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "yyyy-mm-dd");
  lxw_worksheet* first = workbook_add_worksheet(book, "书目");
  worksheet_write_string(first, 0, 0, "著者", nullptr);
  worksheet_write_string(first, 0, 1, "拼音", nullptr);
  worksheet_write_string(first, 0, 2, "到馆", nullptr);
  worksheet_write_string(first, 0, 3, "册数", nullptr);
  worksheet_write_string(first, 1, 0, "翟三", nullptr);
  worksheet_write_string(first, 1, 1, "zhai san", nullptr);
  // The cell holds a plain number and only its format makes it a date, so a reader that loses the
  // format loses the date.
  worksheet_write_number(first, 1, 2, 46000, date);
  worksheet_write_formula_num(first, 1, 3, "=1+1", nullptr, 2);
  worksheet_write_boolean(first, 3, 2, 1, nullptr);  // row 3 is empty
  lxw_worksheet* second = workbook_add_worksheet(book, "其他");
  worksheet_write_string(second, 0, 0, "张三", nullptr);
  // Closing is what writes the file and frees the book with its sheets and formats, so it must
  // come before the read below.
  EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
  return read_file_bytes(path).value_or("");
}

TEST(xlsx_sheet, numbering_a_workbook_changes_only_the_number_column) {
  temp_dir dir;
  session session(hint_tables());
  std::vector<sheet> in;
  std::string error;
  ASSERT_TRUE(read_xlsx(make_workbook(dir), in, error)) << error;
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[0].name, "书目");
  // The empty third row still counts, so the boolean written at row index 3 is found at the same
  // index.
  ASSERT_EQ(in[0].rows.size(), 4u);
  EXPECT_EQ(in[0].rows[1][2].what, sheet_cell::kind::number);
  EXPECT_EQ(in[0].rows[1][2].number_format, "yyyy-mm-dd");
  EXPECT_EQ(in[0].rows[1][3].formula, "1+1");
  EXPECT_EQ(in[0].rows[3][2].what, sheet_cell::kind::boolean);

  // Numbering works on a copy, leaving in as the baseline for the comparison after the round trip.
  std::vector<sheet> numbered = in;
  sheet_options options;
  options.pinyin_column = "拼音";
  std::ostringstream report;
  batch_report names{nullptr};
  const sheet_run run = number_sheet(numbered[0], options, session, nullptr, lines_into(report), names);
  EXPECT_EQ(run.counts.numbered, 1);
  // The two are the empty row and the row holding only the boolean; the header is not counted.
  EXPECT_EQ(run.counts.without_name, 2);
  ASSERT_TRUE(write_xlsx(dir / "out.xlsx", numbered, error)) << error;
  std::vector<sheet> out;
  ASSERT_TRUE(read_xlsx(read_file_bytes(dir / "out.xlsx").value_or(""), out, error)) << error;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].name, "其他");
  EXPECT_EQ(texts_of(out[1]), texts_of(in[1]));
  ASSERT_EQ(out[0].rows.size(), in[0].rows.size());
  // The bounds come from the input, so the added number column is left out here and checked
  // separately at index 4, just after the four original headings.
  for (std::size_t r = 0; r < in[0].rows.size(); ++r) {
    for (std::size_t c = 0; c < in[0].rows[r].size(); ++c) {
      const auto& a = in[0].rows[r][c];
      const auto& b = out[0].rows[r][c];
      EXPECT_EQ(a.what, b.what) << r << "," << c;
      EXPECT_EQ(a.text, b.text) << r << "," << c;
      EXPECT_EQ(a.formula, b.formula) << r << "," << c;
      EXPECT_EQ(a.number_format, b.number_format) << r << "," << c;
    }
  }
  EXPECT_EQ(out[0].rows[0][4].text, "著者号");
  EXPECT_EQ(out[0].rows[1][4].text, window_number(session, "翟三", "zhai2"));
  // The bytes open with a ZIP signature but no archive follows, so the read must report failure.
  EXPECT_FALSE(read_xlsx("PK\x03\x04 not really", out, error));
}

}  // namespace
}  // namespace zzh::test
