// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh sheet run in-process on the fixture tables: CSV in UTF-8 and GB18030, XLSX with --sheet; the
// numbers are those of `zzh --format jsonl` for the same names and readings.

#include <gtest/gtest.h>

#include "records/formats/sheet.h"
#include "tests/records/commands/records_cli_fixture.h"
#include "tests/support/xlsx_parts.h"

namespace {

// Runs the sheet command in-process on files written to the fixture's folder and judges it by exit
// status, standard error and the bytes of the output file. The expected numbers are not spelled
// out: jsonl_numbers gets them from the batch mode for the same names and readings, and the tests
// splice them into the expected text. CSV output is compared as a whole file, while workbooks are
// built from parts, zipped, and taken apart again after the run. Where input is refused, the tests
// also look at the output path, which must stay absent or keep its earlier content.
class sheet_command : public zzh::test::records_cli {};

TEST_F(sheet_command, csv_in_utf8_or_gb18030_gets_the_batch_numbers) {
  // The batch run has no pinyin column, so --reading supplies the reading that the sheet's first
  // data row takes from "zeng guo".
  const auto numbers = jsonl_numbers({"--reading", "曾=zeng1", "曾国", "张三"});
  ASSERT_EQ(numbers.size(), 2u);
  // The quoted cell holds both a comma and a line end, so the file has four physical lines but
  // only two data rows, which is what the "2 rows read" message below depends on.
  const std::string in = "著者,拼音,备注\r\n曾国,zeng guo,\"a,\r\nb\"\r\n张三,,\r\n";
  m_dir.write("in.csv", in);
  const auto result = run({"sheet", "--pinyin-column", "拼音", path("in.csv"), path("out.csv")});
  ASSERT_EQ(result.status, 0) << result.err;
  // The number column is added last with its own heading, and the output starts with a UTF-8 byte
  // order mark although the input has none. The quoted cell must come back with its quotes and
  // inner line end intact.
  const std::string want = "\xEF\xBB\xBF著者,拼音,备注,著者号\r\n曾国,zeng guo,\"a,\r\nb\"," + numbers[0] +
                           "\r\n张三,,," + numbers[1] + "\r\n";
  EXPECT_EQ(m_dir.read("out.csv"), want);
  EXPECT_NE(result.err.find("zzh: 2 rows read, 2 numbered, 0 kept, 0 without name, 0 without number\n"),
            std::string::npos)
      << result.err;

  std::string gb_bytes, error;
  ASSERT_TRUE(zzh::convert_encoding(in, "UTF-8", "GB18030", gb_bytes, error));
  m_dir.write("gb.csv", gb_bytes);
  // Naming UTF-8 explicitly rules out the detection used further down: the GB18030 bytes are
  // refused, the message names the option that would read them, and no output file is left behind.
  const auto refused = run({"sheet", "--encoding", "utf-8", path("gb.csv"), path("out-gb.csv")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--encoding gb18030"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out-gb.csv"));
  // No option names the pinyin column here, so the reading comes from --reading, this time without
  // a tone digit. The result must still equal the table numbered with the hint.
  const auto gb =
      run({"sheet", "--encoding", "gb18030", "--reading", "曾=zeng", path("gb.csv"), path("out-gb.csv")});
  ASSERT_EQ(gb.status, 0) << gb.err;
  std::string back;
  ASSERT_TRUE(zzh::convert_encoding(m_dir.read("out-gb.csv"), "GB18030", "UTF-8", back, error));
  // The mark is put in front before comparing because GB18030 output carries none; otherwise the
  // converted text must match the UTF-8 run exactly.
  EXPECT_EQ("\xEF\xBB\xBF" + back, want);

  // Without --encoding the whole file is checked first: GB18030 throughout is read (and written)
  // as GB18030, and standard error says so; a file that is neither is refused, OUT untouched.
  const auto detected = run({"sheet", "--reading", "曾=zeng", path("gb.csv"), path("out-detected.csv")});
  ASSERT_EQ(detected.status, 0) << detected.err;
  EXPECT_NE(detected.err.find("is not valid UTF-8 but reads as GB18030 throughout"), std::string::npos)
      << detected.err;
  EXPECT_EQ(m_dir.read("out-detected.csv"), m_dir.read("out-gb.csv"));
  // The byte FF is valid in neither encoding, and it stands after rows that are good GB18030, so
  // only a check that reaches the end of the file can find it before anything is written.
  m_dir.write("neither.csv", gb_bytes + "\xFF\r\n");
  // The output path is the file an earlier run already wrote, so the last comparison shows that a
  // refused run does not truncate or replace an existing file.
  const auto neither = run({"sheet", path("neither.csv"), path("out-gb.csv")});
  EXPECT_EQ(neither.status, 1);
  EXPECT_NE(neither.err.find("--encoding gb18030"), std::string::npos) << neither.err;
  EXPECT_EQ(m_dir.read("out-gb.csv"), m_dir.read("out-detected.csv"));  // untouched
}

// A statement column: the first author's heading of each statement is numbered, as zzh --statements
// numbers it; a row's name, when it has one, comes first.
TEST_F(sheet_command, statement_column_numbers_the_first_author) {
  const auto numbers = jsonl_numbers({"张三", "欧阳修"});
  ASSERT_EQ(numbers.size(), 2u);
  // Row 2 has a dynasty in brackets and a second author, row 3 has a statement and a different
  // name in 著者, and row 4 has only the word 著, which yields no name.
  m_dir.write("in.csv", "责任说明,著者\n(明)张三著；李四评,\n张三主编,欧阳修\n著,\n");
  // With only a statement column given, 著者 is not consulted even though it has a familiar heading:
  // row 3 gets the number of 张三, not that of 欧阳修. Row 4 stays two cells wide, with no empty number
  // cell added.
  const auto only = run({"sheet", "--statement-column", "责任说明", path("in.csv"), path("only.csv")});
  ASSERT_EQ(only.status, 0) << only.err;
  EXPECT_EQ(m_dir.read("only.csv"), "\xEF\xBB\xBF责任说明,著者,著者号\n(明)张三著；李四评,," + numbers[0] +
                                        "\n张三主编,欧阳修," + numbers[0] + "\n著,\n");
  EXPECT_NE(only.err.find("row 4: no name with a Chinese character; left unchanged"), std::string::npos)
      << only.err;
  // One column is chosen by heading and the other by its number, counted from 1. Row 2 has an
  // empty 著者 and falls back to its statement, while row 3 now takes 欧阳修 from the name column.
  const auto both =
      run({"sheet", "--column", "著者", "--statement-column", "1", path("in.csv"), path("both.csv")});
  ASSERT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(m_dir.read("both.csv"), "\xEF\xBB\xBF责任说明,著者,著者号\n(明)张三著；李四评,," + numbers[0] +
                                        "\n张三主编,欧阳修," + numbers[1] + "\n著,\n");
  const auto missing = run({"sheet", "--statement-column", "题名", path("in.csv"), path("x.csv")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no column is headed \"题名\""), std::string::npos) << missing.err;
}

TEST_F(sheet_command, xlsx_numbers_the_chosen_sheet_only) {
  const auto numbers = jsonl_numbers({"张三"});
  ASSERT_EQ(numbers.size(), 1u);
  // Cells of type s hold an index into the shared strings, so 0 is 著者 and 1 is 张三. Both sheets get
  // this same data, which means the first one would be numbered too if the choice of sheet were
  // ignored.
  const std::string data = R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                           R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row></sheetData>)";
  const auto in = m_dir.write("in.xlsx", zzh::test::zip_of(zzh::test::workbook_parts(
                                             data, "<si><t>著者</t></si><si><t>张三</t></si>", data)));
  const auto result = run({"sheet", "--sheet", "其他", path("in.xlsx"), path("out.xlsx")});
  ASSERT_EQ(result.status, 0) << result.err;
  // Regression: the workbook came out owner-only; it is an ordinary new file, as the input is.
  EXPECT_EQ(std::filesystem::status(m_dir / "out.xlsx").permissions(),
            std::filesystem::status(in).permissions());
  const auto out = zzh::test::parts_of(m_dir.read("out.xlsx"));
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(out.at("xl/worksheets/sheet1.xml"), zzh::test::worksheet_start + data + "</worksheet>");
  EXPECT_EQ(
      out.at("xl/worksheets/sheet2.xml"),
      zzh::test::worksheet_start +
          R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>著者号</t></is></c></row>)"
          R"(<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="inlineStr"><is><t>)" +
          numbers[0] + "</t></is></c></row></sheetData></worksheet>");
  // No sheet is called 三, so the run fails and creates no output file.
  EXPECT_EQ(run({"sheet", "--sheet", "三", path("in.xlsx"), path("out2.xlsx")}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out2.xlsx"));
}

// Regression: the workbook was rebuilt from what the reader understood, so shared formulas became
// constants, defined names, hyperlinks and merged cells went, 0.30000000000000004 became 0.3, 1e400
// INF, empty and very long strings vanished. Only the number cells are added to the sheet's XML.
TEST_F(sheet_command, xlsx_keeps_every_other_part_and_cell_byte_for_byte) {
  const auto numbers = jsonl_numbers({"张三"});
  ASSERT_EQ(numbers.size(), 1u);
  // This is longer than the 32767 characters Excel allows in a cell; the text must survive all the
  // same.
  const std::string long_text(40000, 'x');
  // The indexes used below are 0 for 著者, 1 for 张三, 2 for an empty string, 3 for the long text and
  // 4 for 题名 split into two formatted runs.
  const std::string strings = "<si><t>著者</t></si><si><t>张三</t></si><si><t></t></si><si><t>" + long_text +
                              "</t></si><si><r><t>题</t></r><r><rPr><b/></rPr><t>名</t></r></si>";
  // Builds the input when the three arguments are empty and the expected sheet when they hold
  // number cells. Besides the cells, only the ranges differ: the dimension grows from E3 to F3,
  // and the spans of rows 1 and 2 end at 6 instead of 3 and 5. Row 3 has no spans attribute and
  // must not gain one.
  const auto sheet_xml = [](const std::string& f1, const std::string& f2, const std::string& f3) {
    return R"(<dimension ref="A1:)" + std::string(f1.empty() ? "E" : "F") +
           R"(3"/><sheetData>)"
           R"(<row r="1" spans="1:)" +
           std::string(f1.empty() ? "3" : "6") +
           R"(" x14ac:dyDescent="0.25"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>4</v></c>)"
           R"(<c r="C1" t="inlineStr"><is><t>到馆</t></is></c>)" +
           f1 +
           R"(</row>)"
           R"(<row r="2" spans="1:)" +
           std::string(f1.empty() ? "5" : "6") +
           R"("><c r="A2" t="s"><v>1</v></c><c r="B2"><v>0.30000000000000004</v></c>)"
           R"(<c r="C2" s="1"><v>46000</v></c><c r="D2"><f t="shared" ref="D2:D3" si="0">B2*2</f>)"
           R"(<v>0.60000000000000009</v></c><c r="E2" t="s"><v>2</v></c>)" +
           f2 +
           R"(</row>)"
           R"(<row r="3"><c r="A3" t="s"><v>1</v></c><c r="B3"><v>1e400</v></c>)"
           R"(<c r="D3"><f t="shared" si="0"/><v>0</v></c><c r="E3" t="s"><v>3</v></c>)" +
           f3 +
           R"(</row>)"
           R"(</sheetData><mergeCells count="1"><mergeCell ref="B1:C1"/></mergeCells>)"
           R"(<hyperlinks><hyperlink ref="B1" r:id="rId1"/></hyperlinks>)";
  };
  auto parts =
      zzh::test::workbook_parts(sheet_xml("", "", ""), strings,
                                R"(<sheetData><row r="1"><c r="A1" t="s"><v>1</v></c></row></sheetData>)");
  parts["xl/worksheets/_rels/sheet1.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" )"
      R"(Target="https://opac.example.org/" TargetMode="External"/></Relationships>)";
  m_dir.write("in.xlsx", zzh::test::zip_of(parts));
  const auto result = run({"sheet", path("in.xlsx"), path("out.xlsx")});
  ASSERT_EQ(result.status, 0) << result.err;
  // Starting from a copy of the input and replacing a single sheet makes the final comparison
  // cover the other parts too, including the hyperlink's relationships.
  auto want = parts;
  const auto number_cell = [](const char* ref, const std::string& text) {
    return std::string(R"(<c r=")") + ref + R"(" t="inlineStr"><is><t>)" + text + "</t></is></c>";
  };
  // The header ends at column C but rows 2 and 3 reach E, so the number column is F in all three
  // rows. Both data rows name 张三 and share one number.
  want["xl/worksheets/sheet1.xml"] =
      zzh::test::worksheet_start +
      sheet_xml(number_cell("F1", "著者号"), number_cell("F2", numbers[0]), number_cell("F3", numbers[0])) +
      "</worksheet>";
  EXPECT_EQ(zzh::test::parts_of(m_dir.read("out.xlsx")), want);
}

// Regression: these were read as if consistent, and cells vanished or took another cell's text.
TEST_F(sheet_command, xlsx_that_is_no_consistent_workbook_is_refused_and_out_untouched) {
  // The row number is passed as text so that the cases can give values outside the valid range.
  const auto row = [](const std::string& r, const std::string& cell) {
    return R"(<row r=")" + r + R"(">)" + cell + "</row>";
  };
  const std::string header = row("1", R"(<c r="A1" t="s"><v>0</v></c>)");
  const auto sheet = [](const std::string& rows) {
    return zzh::test::worksheet_start + "<sheetData>" + rows + "</sheetData></worksheet>";
  };
  struct case_t {
    std::string part;  // the sheet's XML
    const char* says;
  };
  // Each sheet breaks one rule, and the message must name the culprit. Rows run from 1 to 1048576,
  // so 0 and 1048577 lie just outside. There are two shared strings, so index 2 is one too far and
  // "abc" is no index. A3 sits in row 2, and two cases put rows or cells in descending order. The
  // case with "</sheetData><sheetData>" closes the element opened by the helper and starts a
  // second one.
  const case_t cases[] = {
      {sheet(header + row("0", R"(<c r="A0" t="s"><v>1</v></c>)")), "row 0"},
      {sheet(header + row("1048577", R"(<c r="A1048577" t="s"><v>1</v></c>)")), "row 1048577"},
      {sheet(header + row("2", R"(<c r="A2" t="s"><v>2</v></c>)")), "shared string 2"},
      {sheet(header + row("2", R"(<c r="A2" t="s"><v>abc</v></c>)")), "shared string \"abc\""},
      {sheet(header + row("2", R"(<c r="A3" t="s"><v>1</v></c>)")), "A3"},
      {sheet(row("2", R"(<c r="A2" t="s"><v>1</v></c>)") + header), "row 1"},
      {sheet(header + row("2", R"(<c r="B2" t="s"><v>1</v></c><c r="A2" t="s"><v>1</v></c>)")), "A2"},
      {sheet("</sheetData><sheetData>" + header), "more than one sheetData"},
      // A document type declaration, which a package may not hold, and with it entities.
      {R"(<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY n "张三">]><worksheet )"
       R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           header + row("2", R"(<c r="A2" t="inlineStr"><is><t>&n;</t></is></c>)") +
           "</sheetData></worksheet>",
       "document type declaration"},
  };
  for (const auto& c : cases) {
    auto parts = zzh::test::workbook_parts("", "<si><t>著者</t></si><si><t>张三</t></si>");
    parts["xl/worksheets/sheet1.xml"] = c.part;
    m_dir.write("in.xlsx", zzh::test::zip_of(parts));
    // The old content is written again for each case, so a partly written or emptied output file
    // would show up for that case.
    m_dir.write("out.xlsx", "old");
    const auto result = run({"sheet", path("in.xlsx"), path("out.xlsx")});
    EXPECT_EQ(result.status, 1) << c.part;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << c.part << "\n" << result.err;
    EXPECT_EQ(m_dir.read("out.xlsx"), "old") << c.part;
  }
}

// Regression: --into 20000 said "numbered" and wrote nothing; a column the format has is written.
TEST_F(sheet_command, xlsx_number_column_by_number_is_written_or_refused) {
  const auto numbers = jsonl_numbers({"张三"});
  ASSERT_EQ(numbers.size(), 1u);
  m_dir.write("in.xlsx", zzh::test::zip_of(zzh::test::workbook_parts(
                             R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>)"
                             R"(<row r="2"><c r="A2" t="s"><v>1</v></c></row></sheetData>)",
                             "<si><t>著者</t></si><si><t>张三</t></si>")));
  // Column 30 is AD, since 26 columns come before AA and AD is the fourth after Z. The new cell
  // follows A2 directly, with no empty cells written for the columns between.
  const auto far = run({"sheet", "--into", "30", path("in.xlsx"), path("out.xlsx")});
  ASSERT_EQ(far.status, 0) << far.err;
  EXPECT_NE(zzh::test::parts_of(m_dir.read("out.xlsx"))["xl/worksheets/sheet1.xml"].find(
                R"(<c r="A2" t="s"><v>1</v></c><c r="AD2" t="inlineStr"><is><t>)" + numbers[0] + "</t>"),
            std::string::npos);
  m_dir.write("out.xlsx", "old");
  // A worksheet has 16384 columns, so 20000 cannot be written. The run has to fail and name the
  // value instead of reporting the row as numbered.
  const auto beyond = run({"sheet", "--into", "20000", path("in.xlsx"), path("out.xlsx")});
  EXPECT_EQ(beyond.status, 1);
  EXPECT_NE(beyond.err.find("20000"), std::string::npos) << beyond.err;
  EXPECT_EQ(m_dir.read("out.xlsx"), "old");
}

// Regression: a row wider than the header had its last cell taken as the number column's, and
// every row came out with the file's first line end.
TEST_F(sheet_command, csv_number_column_goes_after_the_widest_row_and_rows_keep_their_line_ends) {
  const auto numbers = jsonl_numbers({"张三"});
  ASSERT_EQ(numbers.size(), 1u);
  // The header has one cell, the next row three and the last row one, so the number column is the
  // fourth and the narrower rows are padded: 著者 becomes "著者,,,著者号". The middle row alone ends in a
  // bare line feed and must keep it.
  m_dir.write("in.csv", "著者\r\n张三,x,y\n张三\r\n");
  const auto result = run({"sheet", path("in.csv"), path("out.csv")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(m_dir.read("out.csv"),
            "\xEF\xBB\xBF著者,,,著者号\r\n张三,x,y," + numbers[0] + "\n张三,,," + numbers[0] + "\r\n");
}

}  // namespace
