// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh marc --jobs N and zzh sheet --jobs N in-process on the fixture tables: the records and rows
// written, the check's list and every message are byte for byte those of --jobs 1, for files of
// many records or rows that mix names with and without pinyin hints (one naming no reading), ones
// without a name and ones that keep their number, in ISO 2709 and MARCXML, and for a handful of
// records or rows that need no worker thread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/records/commands/records_cli_fixture.h"
#include "tests/records/commands/records_fixture.h"

namespace {

using record_jobs = zzh::test::records_cli;
using zzh::test::run_output;

TEST_F(record_jobs, jobs_write_the_records_rows_and_messages_of_one_thread) {
  using zzh::test::fixture_record;
  const std::vector<fixture_record> kinds = {
      {{"701", " 0", {{"a", "曾国"}, {"9", "zeng guo"}}}},
      {{"701", " 0", {{"a", "曾国"}}}},
      {{"701", " 0", {{"a", "乐明"}, {"9", "xx ming"}}}},  // a hint naming no reading
      {{"200", "1 ", {{"a", "无名"}, {"f", "张三著"}}}},
      {{"200", "1 ", {{"a", "Untitled"}}}},
      {{"701", " 0", {{"a", "欧阳修"}}}, {"905", "  ", {{"e", "O000"}}}},  // keeps its number
  };
  std::vector<fixture_record> records;
  for (int i = 0; i < 5000; ++i) {
    fixture_record record = {{"001", "", {}, std::to_string(i)}};
    for (const auto& field : kinds[i % kinds.size()]) record.push_back(field);
    records.push_back(std::move(record));
  }
  m_dir.write("in.mrc", zzh::test::yaz_records(records, YAZ_MARC_ISO2709));
  m_dir.write("in.xml", zzh::test::yaz_records(records, YAZ_MARC_MARCXML));
  // Fewer records and rows than a chunk: numbered on this thread, with no worker started.
  m_dir.write("few.mrc", zzh::test::yaz_records({records.begin(), records.begin() + 13}, YAZ_MARC_ISO2709));
  std::string csv = "著者,拼音,著者号\r\n";
  const char* rows[] = {"曾国,zeng guo,", "曾国,,",       "乐明,xx ming,",
                           "Untitled,,",     "欧阳修,,O000", "张三,,"};
  for (int i = 0; i < 5000; ++i) csv += std::string(rows[i % std::size(rows)]) + "\r\n";
  m_dir.write("in.csv", csv);
  m_dir.write("few.csv", csv.substr(0, csv.find("张三")));
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"numbering", {"marc", "--reading", "乐=yue4", path("in.mrc")}},
      {"into MARCXML", {"marc", "--to-format", "marcxml", path("in.mrc")}},
      {"check", {"marc", "--check", "--format", "jsonl", path("in.mrc")}},
      {"sheet", {"sheet", "--pinyin-column", "拼音", "--reading", "曾=zeng1", path("in.csv")}},
      {"MARCXML in place", {"marc", "--reading", "乐=yue4", path("in.xml")}},
      {"a handful of records", {"marc", path("few.mrc")}},
      {"a handful of rows", {"sheet", "--pinyin-column", "拼音", path("few.csv")}},
  };
  for (const auto& c : cases) {
    const bool check = std::string(c.what) == "check";
    std::vector<std::string> one = c.args;
    one.insert(one.begin() + 1, {"--jobs", "1"});
    if (!check) one.push_back(path("one.out"));
    const run_output want = run(one);
    ASSERT_EQ(want.status, 0) << c.what << ": " << want.err;
    for (const char* jobs : {"2", "5"}) {
      std::vector<std::string> args = c.args;
      args.insert(args.begin() + 1, {"--jobs", jobs});
      if (!check) args.push_back(path("many.out"));
      const run_output got = run(args);
      EXPECT_EQ(got.status, want.status) << c.what << " --jobs " << jobs;
      EXPECT_EQ(got.out, want.out) << c.what << " --jobs " << jobs;
      EXPECT_EQ(got.err, want.err) << c.what << " --jobs " << jobs;
      if (!check) {
        EXPECT_TRUE(m_dir.read("many.out") == m_dir.read("one.out")) << c.what << " --jobs " << jobs;
      }
    }
  }
}

}  // namespace
