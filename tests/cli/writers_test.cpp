// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The rows of --format jsonl against the JSON library's dump() of the same object, the bytes they
// always were, and tsv beside them.

#include "cli/writers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace {

using zzh::cli::append_row;
using zzh::cli::output_format;

TEST(row_writer, jsonl_rows_are_the_json_librarys_bytes) {
  using namespace std::string_literals;
  const std::string values[] = {
      "",
      "张三",
      "say \"张\" \\ 三",
      "\b\t\n\f\r\0\x01\x1f\x7f"s,
      "𠀀𪚥😀",
      "\u2028\u2029\ufeff",
      "张 → Z730\n姓氏：张\n",
  };
  for (const auto& name : values)
    for (const auto& process : values) {
      std::string rows = "before\n";  // appended to what is there
      append_row(rows, output_format::jsonl, {{"name", name}, {"number", "Z730"}, {"process", process, false}});
      nlohmann::ordered_json row;
      row["name"] = name;
      row["number"] = "Z730";
      row["process"] = process;
      EXPECT_EQ(rows, "before\n" + row.dump() + '\n') << name << " / " << process;

      std::string tsv;
      append_row(tsv, output_format::tsv, {{"name", name}, {"number", "Z730"}, {"process", process, false}});
      EXPECT_EQ(tsv, name + "\tZ730\n");
    }
}

TEST(row_writer, jsonl_value_that_is_not_utf8_is_refused) {
  std::string rows;
  EXPECT_THROW(append_row(rows, output_format::jsonl, {{"001", "\xff\xfe"}}), std::exception);
  EXPECT_THROW(append_row(rows, output_format::jsonl, {{"name", "张三"}, {"existing", "Z73\xe5"}}), std::exception);
}

}  // namespace
