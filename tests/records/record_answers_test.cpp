// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh marc --jobs N and zzh sheet --jobs N in-process on the fixture tables: the records and rows
// written, the check's list and every message are byte for byte those of --jobs 1, for files of
// many records or rows that mix names with and without pinyin hints (one naming no reading), ones
// without a name and ones that keep their number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/records/records_cli_fixture.h"
#include "tests/records/records_fixture.h"

namespace {

using record_jobs = zzh::test::records_cli;
using zzh::test::run_output;

TEST_F(record_jobs, jobs_write_the_records_rows_and_messages_of_one_thread) {
  using zzh::test::fixture_record;
  const std::vector<fixture_record> lo_kinds = {
      {{"701", " 0", {{"a", "曾国"}, {"9", "zeng guo"}}}},
      {{"701", " 0", {{"a", "曾国"}}}},
      {{"701", " 0", {{"a", "乐明"}, {"9", "xx ming"}}}},  // a hint naming no reading
      {{"200", "1 ", {{"a", "无名"}, {"f", "张三著"}}}},
      {{"200", "1 ", {{"a", "Untitled"}}}},
      {{"701", " 0", {{"a", "欧阳修"}}}, {"905", "  ", {{"e", "O000"}}}},  // keeps its number
  };
  std::vector<fixture_record> lo_records;
  for (int i = 0; i < 5000; ++i) {
    fixture_record lo_record = {{"001", "", {}, std::to_string(i)}};
    for (const auto& lo_field : lo_kinds[i % lo_kinds.size()]) lo_record.push_back(lo_field);
    lo_records.push_back(std::move(lo_record));
  }
  m_dir.write("in.mrc", zzh::test::yaz_records(lo_records, YAZ_MARC_ISO2709));
  std::string ls_csv = "著者,拼音,著者号\r\n";
  const char* lo_rows[] = {"曾国,zeng guo,", "曾国,,",       "乐明,xx ming,",
                           "Untitled,,",     "欧阳修,,O000", "张三,,"};
  for (int i = 0; i < 5000; ++i) ls_csv += std::string(lo_rows[i % std::size(lo_rows)]) + "\r\n";
  m_dir.write("in.csv", ls_csv);
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"numbering", {"marc", "--reading", "乐=yue4", path("in.mrc")}},
      {"into MARCXML", {"marc", "--to-format", "marcxml", path("in.mrc")}},
      {"check", {"marc", "--check", "--format", "jsonl", path("in.mrc")}},
      {"sheet", {"sheet", "--pinyin-column", "拼音", "--reading", "曾=zeng1", path("in.csv")}},
  };
  for (const auto& c : cases) {
    const bool lb_check = std::string(c.what) == "check";
    std::vector<std::string> lo_one = c.args;
    lo_one.insert(lo_one.begin() + 1, {"--jobs", "1"});
    if (!lb_check) lo_one.push_back(path("one.out"));
    const run_output lo_want = run(lo_one);
    ASSERT_EQ(lo_want.status, 0) << c.what << ": " << lo_want.err;
    for (const char* ls_jobs : {"2", "5"}) {
      std::vector<std::string> lo_args = c.args;
      lo_args.insert(lo_args.begin() + 1, {"--jobs", ls_jobs});
      if (!lb_check) lo_args.push_back(path("many.out"));
      const run_output lo_got = run(lo_args);
      EXPECT_EQ(lo_got.status, lo_want.status) << c.what << " --jobs " << ls_jobs;
      EXPECT_EQ(lo_got.out, lo_want.out) << c.what << " --jobs " << ls_jobs;
      EXPECT_EQ(lo_got.err, lo_want.err) << c.what << " --jobs " << ls_jobs;
      if (!lb_check)
        EXPECT_TRUE(m_dir.read("many.out") == m_dir.read("one.out")) << c.what << " --jobs " << ls_jobs;
    }
  }
}

}  // namespace
