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
  const auto lo_numbers = jsonl_numbers({"--reading", "曾=zeng1", "曾国", "张三"});
  ASSERT_EQ(lo_numbers.size(), 2u);
  const std::string ls_in = "著者,拼音,备注\r\n曾国,zeng guo,\"a,\r\nb\"\r\n张三,,\r\n";
  m_dir.write("in.csv", ls_in);
  const auto lo = run({"sheet", "--pinyin-column", "拼音", path("in.csv"), path("out.csv")});
  ASSERT_EQ(lo.status, 0) << lo.err;
  const std::string ls_want = "\xEF\xBB\xBF著者,拼音,备注,著者号\r\n曾国,zeng guo,\"a,\r\nb\"," +
                              lo_numbers[0] + "\r\n张三,,," + lo_numbers[1] + "\r\n";
  EXPECT_EQ(m_dir.read("out.csv"), ls_want);
  EXPECT_NE(lo.err.find("zzh: 2 rows read, 2 numbered, 0 kept, 0 without name, 0 without number\n"),
            std::string::npos)
      << lo.err;

  std::string ls_gb, ls_error;
  ASSERT_TRUE(zzh::convert_encoding(ls_in, "UTF-8", "GB18030", ls_gb, ls_error));
  m_dir.write("gb.csv", ls_gb);
  const auto lo_refused = run({"sheet", path("gb.csv"), path("out-gb.csv")});
  EXPECT_EQ(lo_refused.status, 1);
  EXPECT_NE(lo_refused.err.find("--encoding gb18030"), std::string::npos) << lo_refused.err;
  const auto lo_gb =
      run({"sheet", "--encoding", "gb18030", "--reading", "曾=zeng", path("gb.csv"), path("out-gb.csv")});
  ASSERT_EQ(lo_gb.status, 0) << lo_gb.err;
  std::string ls_back;
  ASSERT_TRUE(zzh::convert_encoding(m_dir.read("out-gb.csv"), "GB18030", "UTF-8", ls_back, ls_error));
  EXPECT_EQ("\xEF\xBB\xBF" + ls_back, ls_want);
}

TEST_F(sheet_command, xlsx_numbers_the_chosen_sheet_only) {
  const auto lo_numbers = jsonl_numbers({"张三"});
  ASSERT_EQ(lo_numbers.size(), 1u);
  const auto lo_in = m_dir / "in.xlsx";
  lxw_workbook* lp_book = workbook_new(lo_in.c_str());
  for (const char* ls_name : {"一", "二"}) {
    lxw_worksheet* lp_sheet = workbook_add_worksheet(lp_book, ls_name);
    worksheet_write_string(lp_sheet, 0, 0, "著者", nullptr);
    worksheet_write_string(lp_sheet, 1, 0, "张三", nullptr);
  }
  ASSERT_EQ(workbook_close(lp_book), LXW_NO_ERROR);
  const auto lo = run({"sheet", "--sheet", "二", path("in.xlsx"), path("out.xlsx")});
  ASSERT_EQ(lo.status, 0) << lo.err;
  // Regression: the workbook came out owner-only; it is an ordinary new file, as the input is.
  EXPECT_EQ(std::filesystem::status(m_dir / "out.xlsx").permissions(),
            std::filesystem::status(lo_in).permissions());
  std::vector<zzh::sheet> lo_out;
  std::string ls_error;
  ASSERT_TRUE(zzh::read_xlsx(m_dir.read("out.xlsx"), lo_out, ls_error)) << ls_error;
  ASSERT_EQ(lo_out.size(), 2u);
  EXPECT_EQ(lo_out[0].rows[0].size(), 1u);
  ASSERT_EQ(lo_out[1].rows[1].size(), 2u);
  EXPECT_EQ(lo_out[1].rows[0][1].text, "著者号");
  EXPECT_EQ(lo_out[1].rows[1][1].text, lo_numbers[0]);
  EXPECT_EQ(run({"sheet", "--sheet", "三", path("in.xlsx"), path("out2.xlsx")}).status, 1);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out2.xlsx"));
}

}  // namespace
