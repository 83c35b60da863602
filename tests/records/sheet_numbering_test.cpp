// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/sheet_numbering.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <sstream>

#include "data/file_io.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace zzh::test {
namespace {

std::vector<std::vector<std::string>> texts_of(const sheet& table) {
  std::vector<std::vector<std::string>> lo;
  for (const auto& row : table.rows) {
    lo.emplace_back();
    for (const auto& cell : row) lo.back().push_back(cell.text);
  }
  return lo;
}

TEST(csv_sheet, round_trip_keeps_quotes_line_breaks_and_line_ends) {
  const char* cases[] = {
      "a,b\r\n\"x,1\",\"line\r\nbreak\"\r\n",
      "a,b\n\"say \"\"hi\"\"\",\n,\n",  // LF, doubled quotes, empty cells
      "a,\"\"\r\nno final line end",    // a quoted empty cell stays quoted
      "\xEF\xBB\xBF"
      "著者,题名\r\n张三,书\r\n",  // byte-order mark
  };
  for (const char* c : cases) {
    sheet lo_table;
    csv_layout lo_layout;
    std::string ls_error;
    ASSERT_TRUE(parse_csv(c, lo_table, lo_layout, ls_error)) << c << ls_error;
    const std::string ls_text = write_csv(lo_table, lo_layout);
    EXPECT_EQ((lo_layout.bom ? "\xEF\xBB\xBF" : "") + ls_text, c);
  }
  sheet lo_table;
  csv_layout lo_layout;
  std::string ls_error;
  ASSERT_TRUE(parse_csv("a,\"x\ny\"\nb,c", lo_table, lo_layout, ls_error));
  EXPECT_EQ(texts_of(lo_table), (std::vector<std::vector<std::string>>{{"a", "x\ny"}, {"b", "c"}}));
  EXPECT_FALSE(parse_csv("a,b\n\"open,c\n", lo_table, lo_layout, ls_error));
  EXPECT_NE(ls_error.find("row 2"), std::string::npos) << ls_error;
  EXPECT_FALSE(parse_csv("\"a\"b,c\n", lo_table, lo_layout, ls_error));
}

sheet csv_table(const std::string& as_text) {
  sheet lo_table;
  csv_layout lo_layout;
  std::string ls_error;
  EXPECT_TRUE(parse_csv(as_text, lo_table, lo_layout, ls_error)) << ls_error;
  return lo_table;
}

TEST(sheet_numbering, fills_or_adds_the_number_column_and_keeps_every_other_cell) {
  session lo_session(hint_tables());
  const std::string ls_zhai = window_number(lo_session, "翟三", "zhai2");
  const std::string ls_zhang = window_number(lo_session, "张三", "");
  struct case_t {
    const char* name;
    std::string csv;
    sheet_options options;
    std::vector<std::vector<std::string>> want;
    long numbered, kept, without_name;
  };
  sheet_options lo_by_number;
  lo_by_number.column = "2";
  lo_by_number.pinyin_column = "3";
  lo_by_number.into = "4";
  sheet_options lo_overwrite;
  lo_overwrite.pinyin_column = "拼音";
  lo_overwrite.overwrite = true;
  sheet_options lo_pinyin;
  lo_pinyin.pinyin_column = "拼音";
  const case_t cases[] = {
      {"new column",
       "题名,作者,拼音\n书,翟三,zhai san\n书,张三\n书,,\n",
       lo_pinyin,
       {{"题名", "作者", "拼音", "著者号"},
        {"书", "翟三", "zhai san", ls_zhai},
        {"书", "张三", "", ls_zhang},
        {"书", "", ""}},
       2,
       0,
       1},
      {"existing column kept",
       "著者,拼音,著者号\n翟三,zhai,OLD\n张三,,\n",
       lo_pinyin,
       {{"著者", "拼音", "著者号"}, {"翟三", "zhai", "OLD"}, {"张三", "", ls_zhang}},
       1,
       1,
       0},
      {"overwrite",
       "著者,拼音,著者号\n翟三,zhai,OLD\n",
       lo_overwrite,
       {{"著者", "拼音", "著者号"}, {"翟三", "zhai", ls_zhai}},
       1,
       0,
       0},
      {"columns by number",
       "x,y,z,w\n1,翟三,zhai,\n",
       lo_by_number,
       {{"x", "y", "z", "w"}, {"1", "翟三", "zhai", ls_zhai}},
       1,
       0,
       0},
  };
  for (const auto& c : cases) {
    sheet lo_table = csv_table(c.csv);
    std::ostringstream lo_report;
    batch_report lo_names{nullptr};
    const sheet_run lo_run = number_sheet(lo_table, c.options, lo_session, nullptr, lo_report, lo_names);
    ASSERT_FALSE(lo_run.failed) << c.name << lo_run.error;
    EXPECT_EQ(texts_of(lo_table), c.want) << c.name;
    EXPECT_EQ(lo_run.counts.numbered, c.numbered) << c.name;
    EXPECT_EQ(lo_run.counts.kept, c.kept) << c.name;
    EXPECT_EQ(lo_run.counts.without_name, c.without_name) << c.name;
  }
  sheet lo_table = csv_table("题名,备注\n书,x\n");
  std::ostringstream lo_report;
  batch_report lo_names{nullptr};
  EXPECT_TRUE(number_sheet(lo_table, {}, lo_session, nullptr, lo_report, lo_names).failed);
  sheet_options lo_missing;
  lo_missing.column = "著者名";
  EXPECT_TRUE(number_sheet(lo_table, lo_missing, lo_session, nullptr, lo_report, lo_names).failed);
}

// A workbook written with libxlsxwriter itself: text, a date-formatted number, a formula with its
// cached value, a boolean, a gap, and a second sheet.
std::string make_workbook(const temp_dir& dir) {
  const auto lo_path = dir / "in.xlsx";
  lxw_workbook* lp_book = workbook_new(lo_path.c_str());
  lxw_format* lp_date = workbook_add_format(lp_book);
  format_set_num_format(lp_date, "yyyy-mm-dd");
  lxw_worksheet* lp_first = workbook_add_worksheet(lp_book, "书目");
  worksheet_write_string(lp_first, 0, 0, "著者", nullptr);
  worksheet_write_string(lp_first, 0, 1, "拼音", nullptr);
  worksheet_write_string(lp_first, 0, 2, "到馆", nullptr);
  worksheet_write_string(lp_first, 0, 3, "册数", nullptr);
  worksheet_write_string(lp_first, 1, 0, "翟三", nullptr);
  worksheet_write_string(lp_first, 1, 1, "zhai san", nullptr);
  worksheet_write_number(lp_first, 1, 2, 46000, lp_date);
  worksheet_write_formula_num(lp_first, 1, 3, "=1+1", nullptr, 2);
  worksheet_write_boolean(lp_first, 3, 2, 1, nullptr);  // row 3 is empty
  lxw_worksheet* lp_second = workbook_add_worksheet(lp_book, "其他");
  worksheet_write_string(lp_second, 0, 0, "张三", nullptr);
  EXPECT_EQ(workbook_close(lp_book), LXW_NO_ERROR);
  return read_file_bytes(lo_path).value_or("");
}

TEST(xlsx_sheet, numbering_a_workbook_changes_only_the_number_column) {
  temp_dir lo_dir;
  session lo_session(hint_tables());
  std::vector<sheet> lo_in;
  std::string ls_error;
  ASSERT_TRUE(read_xlsx(make_workbook(lo_dir), lo_in, ls_error)) << ls_error;
  ASSERT_EQ(lo_in.size(), 2u);
  EXPECT_EQ(lo_in[0].name, "书目");
  ASSERT_EQ(lo_in[0].rows.size(), 4u);
  EXPECT_EQ(lo_in[0].rows[1][2].what, sheet_cell::kind::number);
  EXPECT_EQ(lo_in[0].rows[1][2].number_format, "yyyy-mm-dd");
  EXPECT_EQ(lo_in[0].rows[1][3].formula, "1+1");
  EXPECT_EQ(lo_in[0].rows[3][2].what, sheet_cell::kind::boolean);

  std::vector<sheet> lo_numbered = lo_in;
  sheet_options lo_options;
  lo_options.pinyin_column = "拼音";
  std::ostringstream lo_report;
  batch_report lo_names{nullptr};
  const sheet_run lo_run = number_sheet(lo_numbered[0], lo_options, lo_session, nullptr, lo_report, lo_names);
  EXPECT_EQ(lo_run.counts.numbered, 1);
  EXPECT_EQ(lo_run.counts.without_name, 2);
  ASSERT_TRUE(write_xlsx(lo_dir / "out.xlsx", lo_numbered, ls_error)) << ls_error;
  std::vector<sheet> lo_out;
  ASSERT_TRUE(read_xlsx(read_file_bytes(lo_dir / "out.xlsx").value_or(""), lo_out, ls_error)) << ls_error;
  ASSERT_EQ(lo_out.size(), 2u);
  EXPECT_EQ(lo_out[1].name, "其他");
  EXPECT_EQ(texts_of(lo_out[1]), texts_of(lo_in[1]));
  ASSERT_EQ(lo_out[0].rows.size(), lo_in[0].rows.size());
  for (std::size_t r = 0; r < lo_in[0].rows.size(); ++r) {
    for (std::size_t c = 0; c < lo_in[0].rows[r].size(); ++c) {
      const auto& lo_a = lo_in[0].rows[r][c];
      const auto& lo_b = lo_out[0].rows[r][c];
      EXPECT_EQ(lo_a.what, lo_b.what) << r << "," << c;
      EXPECT_EQ(lo_a.text, lo_b.text) << r << "," << c;
      EXPECT_EQ(lo_a.formula, lo_b.formula) << r << "," << c;
      EXPECT_EQ(lo_a.number_format, lo_b.number_format) << r << "," << c;
    }
  }
  EXPECT_EQ(lo_out[0].rows[0][4].text, "著者号");
  EXPECT_EQ(lo_out[0].rows[1][4].text, window_number(lo_session, "翟三", "zhai2"));
  EXPECT_FALSE(read_xlsx("PK\x03\x04 not really", lo_out, ls_error));
}

}  // namespace
}  // namespace zzh::test
