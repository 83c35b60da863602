// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh sheet run in-process on the fixture tables: CSV in UTF-8 and GB18030, XLSX with --sheet; the
// numbers are those of `zzh --format jsonl` for the same names and readings.

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include "records/sheet.h"
#include "tests/records/records_cli_fixture.h"

namespace {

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
  const auto refused = run({"sheet", path("gb.csv"), path("out-gb.csv")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("--encoding gb18030"), std::string::npos) << refused.err;
  const auto gb =
      run({"sheet", "--encoding", "gb18030", "--reading", "曾=zeng", path("gb.csv"), path("out-gb.csv")});
  ASSERT_EQ(gb.status, 0) << gb.err;
  std::string back;
  ASSERT_TRUE(zzh::convert_encoding(m_dir.read("out-gb.csv"), "GB18030", "UTF-8", back, error));
  EXPECT_EQ("\xEF\xBB\xBF" + back, want);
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
