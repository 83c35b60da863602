// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/csv_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/sheet_texts.h"

namespace zzh::test {
namespace {

TEST(csv_sheet, round_trip_keeps_quotes_line_breaks_and_line_ends) {
  const char* cases[] = {
      "a,b\r\n\"x,1\",\"line\r\nbreak\"\r\n",
      "a,b\n\"say \"\"hi\"\"\",\n,\n",         // LF, doubled quotes, empty cells
      "a,\"\"\r\nno final line end",           // a quoted empty cell stays quoted
      "\xEF\xBB\xBF著者,题名\r\n张三,书\r\n",  // byte-order mark
      "a\r\nb\nc\rd\r\n",                      // each row its own line end
  };
  for (const char* c : cases) {
    sheet table;
    csv_layout layout;
    std::string error;
    ASSERT_TRUE(parse_csv(c, table, layout, error)) << c << error;
    const std::string text = write_csv(table, layout);
    EXPECT_EQ((layout.bom ? "\xEF\xBB\xBF" : "") + text, c);
  }
  sheet table;
  csv_layout layout;
  std::string error;
  ASSERT_TRUE(parse_csv("a,\"x\ny\"\nb,c", table, layout, error));
  EXPECT_EQ(texts_of(table), (std::vector<std::vector<std::string>>{{"a", "x\ny"}, {"b", "c"}}));
  EXPECT_FALSE(parse_csv("a,b\n\"open,c\n", table, layout, error));
  EXPECT_NE(error.find("row 2"), std::string::npos) << error;
  EXPECT_FALSE(parse_csv("\"a\"b,c\n", table, layout, error));
}

TEST(csv_sheet, the_name_column_is_the_first_usual_header_or_the_one_named) {
  sheet table;
  csv_layout layout;
  std::string error;
  ASSERT_TRUE(parse_csv("题名, 作者 ,著者,3\n", table, layout, error)) << error;
  const auto& header = table.rows.front();
  EXPECT_EQ(usual_name_column(header), 2u);          // 著者 is tried before 作者, wherever it stands
  EXPECT_EQ(find_sheet_column(header, "作者"), 1u);  // spaces aside
  EXPECT_EQ(find_sheet_column(header, "著者"), 2u);
  EXPECT_EQ(find_sheet_column(header, "3"), 2u);  // a number counts from 1
  EXPECT_EQ(find_sheet_column(header, "0"), std::nullopt);
  EXPECT_EQ(find_sheet_column(header, "16384"), 16383u);  // XFD, the last column a sheet has
  EXPECT_EQ(find_sheet_column(header, "16385"), std::nullopt);
  EXPECT_EQ(find_sheet_column(header, "1000000000003"), std::nullopt);
  EXPECT_EQ(find_sheet_column(header, "出版者"), std::nullopt);
  ASSERT_TRUE(parse_csv("题名,出版者\n", table, layout, error));
  EXPECT_EQ(usual_name_column(table.rows.front()), std::nullopt);
}

}  // namespace
}  // namespace zzh::test
