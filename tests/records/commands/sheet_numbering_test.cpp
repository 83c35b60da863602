// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/commands/sheet_numbering.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tests/records/commands/report_lines.h"
#include "tests/support/session_fixture.h"
#include "tests/support/sheet_texts.h"
#include "tests/support/xlsx_parts.h"

namespace zzh::test {
namespace {

// Checks numbering on tables in memory and the splicing of the results into workbook XML, without
// the command line. CSV text is parsed by this helper, which records a parse failure but still
// returns the table, while workbooks are opened, read, numbered and written back. number_sheet
// changes the table it is given, so the loops build a new one for each case. Expected numbers come
// from window_number on the same session, and written workbooks are compared through their parts.
sheet csv_table(const std::string& text) {
  sheet table;
  csv_layout layout;
  std::string error;
  EXPECT_TRUE(parse_csv(text, table, layout, error)) << error;
  return table;
}

TEST(sheet_numbering, fills_or_adds_the_number_column_and_keeps_every_other_cell) {
  session session(hint_tables());
  // The expected number is asked for with zhai2, while the tables below give "zhai san" for the
  // whole name or just "zhai". Each form of hint must lead to the same number.
  const std::string zhai = window_number(session, "翟三", "zhai2");
  const std::string zhang = window_number(session, "张三", "");
  struct case_t {
    const char* name;
    std::string csv;
    sheet_options options;
    std::vector<std::vector<std::string>> want;
    long numbered, kept, without_name;
  };
  // Columns given as digits count from 1, so with the headings x, y, z, w these options read the
  // name from y and the pinyin from z, and write into w, whose heading stays as it is.
  sheet_options by_number;
  by_number.column = "2";
  by_number.pinyin_column = "3";
  by_number.into = "4";
  sheet_options overwrite;
  overwrite.pinyin_column = "拼音";
  overwrite.overwrite = true;
  sheet_options pinyin;
  pinyin.pinyin_column = "拼音";
  // In the first case the row for 张三 has only two cells, so an empty pinyin cell is added to bring
  // its number into the fourth column, while the row without a name keeps its three cells and gets
  // none. In the second, OLD counts as kept and only the empty cell is filled; with overwrite the
  // same OLD is replaced and counts as numbered.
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
    sheet table = csv_table(c.csv);
    std::ostringstream report;
    // There is no function here to receive messages about single names; the case is judged by its
    // cells and counts.
    batch_report names{nullptr};
    const sheet_run run = number_sheet(table, c.options, session, nullptr, lines_into(report), names);
    ASSERT_FALSE(run.failed) << c.name << run.error;
    EXPECT_EQ(texts_of(table), c.want) << c.name;
    EXPECT_EQ(run.counts.numbered, c.numbered) << c.name;
    EXPECT_EQ(run.counts.kept, c.kept) << c.name;
    EXPECT_EQ(run.counts.without_name, c.without_name) << c.name;
  }
  // Neither 题名 nor 备注 is taken as a name column, so the default options fail outright instead of
  // finishing with nothing numbered. Asking for a heading the table does not have fails as well.
  sheet table = csv_table("题名,备注\n书,x\n");
  std::ostringstream report;
  batch_report names{nullptr};
  EXPECT_TRUE(number_sheet(table, {}, session, nullptr, lines_into(report), names).failed);
  sheet_options missing;
  missing.column = "著者名";
  EXPECT_TRUE(number_sheet(table, missing, session, nullptr, lines_into(report), names).failed);
}

// A cell far longer as typed than any name needs is refused as over the limit without being
// prepared, however short preparation would leave it; the rows after it are numbered.
TEST(sheet_numbering, a_cell_too_long_as_typed_is_refused_as_over_the_limit) {
  session session(hint_tables());
  const std::string zhang = window_number(session, "张三", "");
  // The letters alone are one code unit over the limit, and the name comes after them, so cutting
  // the cell at the limit would lose it while dropping the letters would leave a good name.
  // Neither may happen.
  const std::string long_cell = std::string(typed_length_limit + 1, 'a') + "张三";
  for (const bool statement : {false, true}) {
    sheet_options options;
    if (statement) options.statement_column = "责任说明";
    // For statements the 著者 cells are left empty so that the statement is what gets read. In both
    // layouts row index 1 is the long cell and row index 2 the good one.
    sheet table = csv_table(statement ? "著者,责任说明\n," + long_cell + "\n,张三著\n" : "著者\n" + long_cell + "\n张三\n");
    std::ostringstream report;
    std::ostringstream messages;
    // Refusals of single names arrive through this function, apart from the report items, so the
    // two are collected in separate streams.
    batch_report names([&messages](const std::u16string& m) { messages << u16_to_utf8(m) << '\n'; });
    const sheet_run run = number_sheet(table, options, session, nullptr, lines_into(report), names);
    ASSERT_FALSE(run.failed) << run.error;
    // The long cell counts as without number, not as without name: it holds something, but no
    // number was made for it.
    EXPECT_EQ(run.counts.without_name, 0) << statement;
    EXPECT_EQ(run.counts.without_number, 1) << statement;
    EXPECT_EQ(run.counts.numbered, 1) << statement;
    // Cell positions count from 0, so the added column is 2 beside two input columns and 1 beside
    // one.
    EXPECT_EQ(table.rows[2].text_at(statement ? 2 : 1), zhang);
    EXPECT_NE(messages.str().find("more than 1024000 UTF-16 code units as typed; not numbered"), std::string::npos)
        << messages.str() << report.str();
  }
}

// A workbook as a spreadsheet program writes it: text, a date-formatted number, a formula with its
// cached value, a boolean, a gap, and a second sheet.
xlsx_parts make_workbook() {
  // Shared strings 0 to 3 are the headings, 4 and 5 the name and its pinyin, and 6 is used only by
  // the second sheet. Row 3 is absent and row 4 holds nothing but C4, so it has no name cell.
  // Style 1 is what makes 46000 a date.
  return workbook_parts(
      R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
      R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>)"
      R"(<row r="2"><c r="A2" t="s"><v>4</v></c><c r="B2" t="s"><v>5</v></c><c r="C2" s="1"><v>46000</v></c>)"
      R"(<c r="D2"><f>1+1</f><v>2</v></c></row>)"
      R"(<row r="4"><c r="C4" t="b"><v>1</v></c></row></sheetData>)",
      "<si><t>著者</t></si><si><t>拼音</t></si><si><t>到馆</t></si><si><t>册数</t></si>"
      "<si><t>翟三</t></si><si><t>zhai san</t></si><si><t>张三</t></si>",
      R"(<sheetData><row r="1"><c r="A1" t="s"><v>6</v></c></row></sheetData>)");
}

// The path is read, number a copy, write, compare the parts, then read the result again. The
// writer takes both the opened book and the changed table, and what the table does not change must
// come out as it was in the book.
TEST(xlsx_sheet, numbering_a_workbook_changes_only_the_number_column) {
  session session(hint_tables());
  const std::string bytes = zip_of(make_workbook());
  xlsx_book book;
  std::string error;
  ASSERT_TRUE(open_xlsx(bytes, book, error)) << error;
  EXPECT_EQ(book.sheet_names, (std::vector<std::string>{"书目", "其他"}));
  sheet in, other;
  ASSERT_TRUE(read_xlsx_sheet(book, 0, in, error)) << error;
  ASSERT_TRUE(read_xlsx_sheet(book, 1, other, error)) << error;
  EXPECT_EQ(in.name, "书目");
  EXPECT_EQ(texts_of(other), (std::vector<std::vector<std::string>>{{"张三"}}));
  // Rows are stored sparsely: the third entry is row 4 of the sheet, with index 3 because indexes
  // count from 0. Position in the vector and row index must not be confused.
  ASSERT_EQ(in.rows.size(), 3u);
  EXPECT_EQ(in.rows[2].index, 3u);
  // Column 2 is C, counted from 0. The date format does not change the kind or the text, which
  // stays the stored 46000; the formula cell beside it gives its cached value as text and is
  // flagged as a formula.
  EXPECT_EQ(in.rows[1].find(2)->what, sheet_cell::kind::number);
  EXPECT_EQ(in.rows[1].find(2)->text, "46000");
  EXPECT_TRUE(in.rows[1].find(3)->formula);
  EXPECT_EQ(in.rows[1].find(3)->text, "2");
  EXPECT_EQ(in.rows[2].find(2)->what, sheet_cell::kind::boolean);

  sheet numbered = in;
  sheet_options options;
  options.pinyin_column = "拼音";
  std::ostringstream report;
  batch_report names{nullptr};
  const sheet_run run = number_sheet(numbered, options, session, nullptr, lines_into(report), names);
  // Row 2 is numbered and row 4 counts as without a name. Row 3, which the file does not hold, is
  // not counted at all.
  EXPECT_EQ(run.counts.numbered, 1);
  EXPECT_EQ(run.counts.without_name, 1);
  std::string written;
  ASSERT_TRUE(write_xlsx_sheet(book, 0, numbered, written, error)) << error;
  auto want = make_workbook();
  auto& first = want["xl/worksheets/sheet1.xml"];
  const std::string number = window_number(session, "翟三", "zhai2");
  // The offset of 4 steps over "</c>", and the replaced length of 0 makes this an insertion, so
  // the cell lands after D1 and before the row closes. The row tag that follows serves as the
  // anchor: row 2 marks the end of row 1, and row 4 the end of row 2.
  first.replace(first.find(R"(</c></row><row r="2">)") + 4, 0,
                R"(<c r="E1" t="inlineStr"><is><t>著者号</t></is></c>)");
  first.replace(first.find(R"(</c></row><row r="4">)") + 4, 0,
                R"(<c r="E2" t="inlineStr"><is><t>)" + number + "</t></is></c>");
  EXPECT_EQ(parts_of(written), want);

  xlsx_book again;
  ASSERT_TRUE(open_xlsx(written, again, error)) << error;
  sheet out;
  ASSERT_TRUE(read_xlsx_sheet(again, 0, out, error)) << error;
  EXPECT_EQ(texts_of(out), texts_of(numbered));
  // The text begins with the signature of a ZIP file but no archive follows, so opening it must
  // fail beyond a check of the first bytes.
  EXPECT_FALSE(open_xlsx("PK\x03\x04 not really", again, error));
}

// A name or statement cell that holds a value (a boolean, an error, a date, a number, or a formula
// that gives one) is no name, whatever its stored form would prepare to ("1" to 一); a string or a
// formula's text is one.
TEST(xlsx_sheet, typed_cells_are_no_names) {
  session session(hint_tables());
  const std::string zhang = window_number(session, "张三", "");
  // The type attribute decides, not the look of the value: a formula may or may not be a name,
  // depending on whether its cached result is text (type str), a number or a boolean.
  const struct {
    const char* what;
    std::string cell;  // in column A of row 2, under 著者
    bool named;
  } cases[] = {
      {"boolean", R"(<c r="A2" t="b"><v>1</v></c>)", false},
      {"error", R"(<c r="A2" t="e"><v>#N/A</v></c>)", false},
      {"date", R"(<c r="A2" t="d"><v>2024-01-02</v></c>)", false},
      {"number", R"(<c r="A2"><v>12</v></c>)", false},
      {"formula giving a number", R"(<c r="A2"><f>6*2</f><v>12</v></c>)", false},
      {"formula giving a boolean", R"(<c r="A2" t="b"><f>TRUE()</f><v>1</v></c>)", false},
      {"shared string", R"(<c r="A2" t="s"><v>1</v></c>)", true},
      {"inline string", R"(<c r="A2" t="inlineStr"><is><t>张三</t></is></c>)", true},
      {"formula giving text", R"(<c r="A2" t="str"><f>"张三"</f><v>张三</v></c>)", true},
  };
  // The same cells are tried twice, once with 著者 as the name column and once as the statement
  // column, because both routes have to turn typed values away.
  for (const bool as_statement : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (as_statement ? " as a statement" : ""));
      const std::string bytes =
          zip_of(workbook_parts(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2">)" +
                                    c.cell + "</row></sheetData>",
                                "<si><t>著者</t></si><si><t>张三</t></si>"));
      xlsx_book book;
      sheet table;
      std::string error;
      ASSERT_TRUE(open_xlsx(bytes, book, error)) << error;
      ASSERT_TRUE(read_xlsx_sheet(book, 0, table, error)) << error;
      sheet_options options;
      if (as_statement) options.statement_column = "著者";
      std::ostringstream report;
      batch_report names{nullptr};
      const sheet_run run = number_sheet(table, options, session, nullptr, lines_into(report), names);
      ASSERT_FALSE(run.failed) << run.error;
      EXPECT_EQ(run.counts.numbered, c.named ? 1 : 0);
      EXPECT_EQ(run.counts.without_name, c.named ? 0 : 1);
      // Reading column B gives an empty string when no number was written, so one comparison
      // serves both outcomes.
      EXPECT_EQ(table.rows.at(1).text_at(1), c.named ? zhang : "");
    }
  }
}

// Where a number cell goes in the sheet's XML: a header row the file does not hold, a self-closed
// row, elements with a namespace prefix, an empty styled cell (its style kept), a formula (kept).
TEST(xlsx_sheet, number_cells_are_spliced_into_the_sheet_as_it_is_written) {
  session session(hint_tables());
  const std::string zhang = window_number(session, "张三", "");
  const auto name = [](const char* ref) {
    return std::string(R"(<c r=")") + ref + R"(" t="inlineStr"><is><t>张三</t></is></c>)";
  };
  // The optional style goes between the reference and the type, the attribute order expected when
  // an empty styled cell is filled.
  const auto number = [](const char* ref, const std::string& text, const char* style = "") {
    return std::string(R"(<c r=")") + ref + "\"" + style + R"( t="inlineStr"><is><t>)" + text +
           "</t></is></c>";
  };
  // The column is given by number because the cases using these options have no heading to find:
  // their first row is absent or empty.
  sheet_options first_column;
  first_column.column = "1";
  sheet_options second_column = first_column;
  second_column.into = "2";
  second_column.overwrite = true;
  struct case_t {
    const char* what;
    std::string data;
    sheet_options options;
    std::string want;
    long numbered, kept;
  };
  // A missing row 1 is created for the heading, and a self-closed one is opened, with spans 1:1
  // widened to 1:2. New cells take the prefix of the row they go into, so one sheet can mix y:c
  // and c. In the prefixed case 张 and 三 are separate runs that together form the name. In the last
  // case overwrite fills the empty B2 and keeps its style, but the formula in B3 stays and counts
  // as kept, and no heading is added to row 1.
  const case_t cases[] = {
      {"no header row", "<sheetData><row r=\"2\">" + name("A2") + "</row></sheetData>", first_column,
       "<sheetData><row r=\"1\">" + number("B1", "著者号") + "</row><row r=\"2\">" + name("A2") +
           number("B2", zhang) + "</row></sheetData>",
       1, 0},
      {"self-closed header row",
       "<sheetData><row r=\"1\" spans=\"1:1\"/><row r=\"2\">" + name("A2") + "</row></sheetData>",
       first_column,
       "<sheetData><row r=\"1\" spans=\"1:2\">" + number("B1", "著者号") + "</row><row r=\"2\">" +
           name("A2") + number("B2", zhang) + "</row></sheetData>",
       1, 0},
      {"a row with a prefix of its own",
       R"(<sheetData xmlns:y="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><y:row r="1"/>)"
       "<row r=\"2\">" +
           name("A2") + "</row></sheetData>",
       first_column,
       R"(<sheetData xmlns:y="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><y:row r="1">)"
       R"(<y:c r="B1" t="inlineStr"><y:is><y:t>著者号</y:t></y:is></y:c></y:row><row r="2">)" +
           name("A2") + number("B2", zhang) + "</row></sheetData>",
       1, 0},
      {"prefixed elements",
       R"(<x:sheetData xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:row r="1">)"
       R"(<x:c r="A1" t="inlineStr"><x:is><x:t>著者</x:t></x:is></x:c></x:row><x:row r="2"><x:c r="A2" )"
       R"(t="inlineStr"><x:is><x:r><x:t>张</x:t></x:r><x:r><x:t>三</x:t></x:r></x:is></x:c></x:row></x:sheetData>)",
       {},
       R"(<x:sheetData xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:row r="1">)"
       R"(<x:c r="A1" t="inlineStr"><x:is><x:t>著者</x:t></x:is></x:c><x:c r="B1" t="inlineStr"><x:is><x:t>著者号)"
       R"(</x:t></x:is></x:c></x:row><x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:r><x:t>张</x:t></x:r><x:r>)"
       R"(<x:t>三</x:t></x:r></x:is></x:c><x:c r="B2" t="inlineStr"><x:is><x:t>)" +
           zhang + "</x:t></x:is></x:c></x:row></x:sheetData>",
       1,
       0},
      {"empty styled cell, formula",
       "<sheetData><row r=\"1\"/><row r=\"2\">" + name("A2") +
           R"(<c r="B2" s="1"/><c r="C2"/></row><row r="3">)" + name("A3") +
           R"(<c r="B3"><f>A1</f><v></v></c></row></sheetData>)",
       second_column,
       "<sheetData><row r=\"1\"/><row r=\"2\">" + name("A2") + number("B2", zhang, " s=\"1\"") +
           R"(<c r="C2"/></row><row r="3">)" + name("A3") +
           R"(<c r="B3"><f>A1</f><v></v></c></row></sheetData>)",
       1, 1},
  };
  for (const auto& c : cases) {
    // The shared string table is empty because the names in these cases are inline strings.
    auto parts = workbook_parts(c.data, "");
    const std::string bytes = zip_of(parts);
    xlsx_book book;
    sheet table;
    std::string error, written;
    ASSERT_TRUE(open_xlsx(bytes, book, error)) << c.what << error;
    ASSERT_TRUE(read_xlsx_sheet(book, 0, table, error)) << c.what << error;
    std::ostringstream report;
    batch_report names{nullptr};
    const sheet_run run = number_sheet(table, c.options, session, nullptr, lines_into(report), names);
    ASSERT_FALSE(run.failed) << c.what << run.error;
    EXPECT_EQ(run.counts.numbered, c.numbered) << c.what;
    EXPECT_EQ(run.counts.kept, c.kept) << c.what;
    ASSERT_TRUE(write_xlsx_sheet(book, 0, table, written, error)) << c.what << error;
    EXPECT_EQ(parts_of(written)["xl/worksheets/sheet1.xml"], worksheet_start + c.want + "</worksheet>")
        << c.what;
    // Only the formula case keeps a cell. Its report line gives the row as the sheet numbers it,
    // from 1, so the formula in B3 is reported as row 3.
    if (c.kept) {
      EXPECT_NE(report.str().find("row 3: the number cell holds a formula"), std::string::npos)
          << report.str();
    }
  }
}

}  // namespace
}  // namespace zzh::test
