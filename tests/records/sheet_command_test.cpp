// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh sheet run in-process on the fixture tables: CSV in UTF-8 and GB18030, XLSX with --sheet; the
// numbers are those of `zzh --format jsonl` for the same names and readings.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "records/sheet.h"
#include "tests/records/records_cli_fixture.h"

namespace {

// Runs the sheet command on small CSV files and workbooks written to m_dir, then compares the file
// it writes, its exit status and its messages with what the test builds by hand. Expected numbers
// come from jsonl_numbers at run time, so a change in the tables moves both sides together and the
// tests pin where numbers go, not their values. Refusals are checked by status 1, a telling part
// of the message, and an output file that was not created or still holds its earlier content.
class sheet_command : public zzh::test::records_cli {};

TEST_F(sheet_command, csv_in_utf8_or_gb18030_gets_the_batch_numbers) {
  const auto numbers = jsonl_numbers({"--reading", "曾=zeng1", "曾国", "张三"});
  ASSERT_EQ(numbers.size(), 2u);
  const std::string in = "著者,拼音,备注\r\n曾国,zeng guo,\"a,\r\nb\"\r\n张三,,\r\n";
  m_dir.write("in.csv", in);
  const auto result = run({"sheet", "--pinyin-column", "拼音", path("in.csv"), path("out.csv")});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string want = "\xEF\xBB\xBF著者,拼音,备注,著者号\r\n曾国,zeng guo,\"a,\r\nb\"," +
                              numbers[0] + "\r\n张三,,," + numbers[1] + "\r\n";
  EXPECT_EQ(m_dir.read("out.csv"), want);
  EXPECT_NE(result.err.find("zzh: 2 rows read, 2 numbered, 0 kept, 0 without name, 0 without number\n"),
            std::string::npos)
      << result.err;

  std::string gb_bytes, error;
  ASSERT_TRUE(zzh::convert_encoding(in, "UTF-8", "GB18030", gb_bytes, error));
  m_dir.write("gb.csv", gb_bytes);
  const auto refused = run({"sheet", "--encoding", "utf-8", path("gb.csv"), path("out-gb.csv")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--encoding gb18030"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out-gb.csv"));
  const auto gb =
      run({"sheet", "--encoding", "gb18030", "--reading", "曾=zeng", path("gb.csv"), path("out-gb.csv")});
  ASSERT_EQ(gb.status, 0) << gb.err;
  std::string back;
  ASSERT_TRUE(zzh::convert_encoding(m_dir.read("out-gb.csv"), "GB18030", "UTF-8", back, error));
  EXPECT_EQ("\xEF\xBB\xBF" + back, want);

  // Without --encoding the whole file is checked first: GB18030 throughout is read (and written)
  // as GB18030, and standard error says so; a file that is neither is refused, OUT untouched.
  const auto detected = run({"sheet", "--reading", "曾=zeng", path("gb.csv"), path("out-detected.csv")});
  ASSERT_EQ(detected.status, 0) << detected.err;
  EXPECT_NE(detected.err.find("is not valid UTF-8 but reads as GB18030 throughout"), std::string::npos)
      << detected.err;
  EXPECT_EQ(m_dir.read("out-detected.csv"), m_dir.read("out-gb.csv"));
  m_dir.write("neither.csv", gb_bytes + "\xFF\r\n");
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
  // The first statement has a dynasty in brackets, a role word and a second author to be left out,
  // which leaves 张三. The second has a name in the 著者 column as well, and the last is a role word
  // with no name at all.
  m_dir.write("in.csv", "责任说明,著者\n(明)张三著；李四评,\n张三主编,欧阳修\n著,\n");
  const auto only = run({"sheet", "--statement-column", "责任说明", path("in.csv"), path("only.csv")});
  ASSERT_EQ(only.status, 0) << only.err;
  // With only a statement column named, the 著者 column is not consulted, although its heading is
  // one the command finds by itself in other tests: the row with 欧阳修 still gets the number of 张三.
  EXPECT_EQ(m_dir.read("only.csv"), "\xEF\xBB\xBF责任说明,著者,著者号\n(明)张三著；李四评,," + numbers[0] +
                                        "\n张三主编,欧阳修," + numbers[0] + "\n著,\n");
  // Rows in messages are counted with the header as row 1, so the third data row is row 4.
  EXPECT_NE(only.err.find("row 4: no name with a Chinese character; left unchanged"), std::string::npos)
      << only.err;
  // A column may be given by heading or by its number from 1. The name wins where there is one, so
  // the second data row now gets the number of 欧阳修, while the first, whose name cell is empty,
  // falls back to its statement.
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
  const auto in = m_dir / "in.xlsx";
  lxw_workbook* book = workbook_new(in.c_str());
  for (const char* name : {"一", "二"}) {
    lxw_worksheet* sheet = workbook_add_worksheet(book, name);
    worksheet_write_string(sheet, 0, 0, "著者", nullptr);
    worksheet_write_string(sheet, 1, 0, "张三", nullptr);
  }
  ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
  const auto result = run({"sheet", "--sheet", "二", path("in.xlsx"), path("out.xlsx")});
  ASSERT_EQ(result.status, 0) << result.err;
  // Regression: the workbook came out owner-only; it is an ordinary new file, as the input is.
  EXPECT_EQ(std::filesystem::status(m_dir / "out.xlsx").permissions(),
            std::filesystem::status(in).permissions());
  std::vector<zzh::sheet> out;
  std::string error;
  ASSERT_TRUE(zzh::read_xlsx(m_dir.read("out.xlsx"), out, error)) << error;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].rows[0].size(), 1u);
  ASSERT_EQ(out[1].rows[1].size(), 2u);
  EXPECT_EQ(out[1].rows[0][1].text, "著者号");
  EXPECT_EQ(out[1].rows[1][1].text, numbers[0]);
  EXPECT_EQ(run({"sheet", "--sheet", "三", path("in.xlsx"), path("out2.xlsx")}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out2.xlsx"));
}

}  // namespace
