// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh --jobs N in-process on the fixture tables: rows, messages, summary and exit status are byte
// for byte those of --jobs 1, for input that spans many chunks and puts every kind of line (CR LF,
// invalid bytes, polyphonic surnames with and without reading hints, names too long to number, no
// final line feed) at their edges, and for a handful of names that need no worker thread.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/file_io.h"
#include "data/decode_container.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/temp_dir.h"
#include "zzh/run_cli.h"

namespace {

using zzh::test::run_output;
using zzh::test::to_gb18030;

// Lines of every kind, of varying length so that chunk boundaries fall everywhere among them.
std::string mixed_input(bool with_invalid_bytes) {
  const std::vector<std::string> kinds = {"张三", "曾国",      "欧阳修", "仉三", "abc",
                                             "",     "张明 主编", "乐",     "白"};
  std::string input;
  for (int i = 0; i < 9000; ++i) {
    input += kinds[i % kinds.size()] + std::string(i % 7, ' ');
    if (i % 11 == 0) input += '\r';
    if (with_invalid_bytes && i % 1000 == 500) input += "\xE5\xBC";
    // A name too long to number, longer than a chunk.
    if (i == 4000)
      for (int k = 0; k < 12000; ++k) input += "张";
    input += '\n';
  }
  return input + "张三";  // no final line feed
}

class parallel_batch : public zzh::test::cli_fixture {
 protected:
  run_output run(std::vector<std::string> args, const std::string& input) {
    return run_with_data(std::move(args), input);
  }
};

TEST_F(parallel_batch, jobs_give_the_output_of_one_thread_byte_for_byte) {
  const std::string utf8 = mixed_input(true);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    int status;  // 1 when some line is not valid in its encoding
  } cases[] = {
      {"tsv", {"--summary"}, utf8, 1},
      {"jsonl", {"--format", "jsonl", "--summary"}, utf8, 1},
      {"reading hints, one that names no reading",
       {"--summary", "--reading", "曾=zeng1", "--reading", "乐=xx"},
       utf8,
       1},
      {"valid input", {"--summary"}, mixed_input(false), 0},
      {"statements", {"--summary", "--statements"}, mixed_input(false), 0},
      {"gb18030", {"--encoding", "gb18030", "--summary"}, to_gb18030(mixed_input(false)) + "\x81", 1},
      {"names as arguments", {"--summary", "--", "张三", "曾国", "", "\xE5\xBC", "仉三"}, "", 1},
      // Fewer lines than a chunk: numbered on this thread, with no worker started.
      {"a handful of lines", {"--summary", "--reading", "乐=xx"}, "张三\r\n\xE5\xBC\n乐\n\n曾国", 1},
      {"empty input", {"--summary"}, "", 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> one = {"--jobs", "1"};
    one.insert(one.end(), c.args.begin(), c.args.end());
    const run_output want = run(one, c.input);
    EXPECT_EQ(want.status, c.status) << c.what << ": " << want.err;
    EXPECT_NE(want.err.find("names,"), std::string::npos) << c.what;
    for (const char* jobs : {"2", "3", "8"}) {
      std::vector<std::string> args = {"--jobs", jobs};
      args.insert(args.end(), c.args.begin(), c.args.end());
      const run_output got = run(args, c.input);
      EXPECT_EQ(got.status, want.status) << c.what << " --jobs " << jobs;
      EXPECT_TRUE(got.out == want.out) << c.what << " --jobs " << jobs << ": rows differ";
      EXPECT_EQ(got.err, want.err) << c.what << " --jobs " << jobs;
    }
  }
}

TEST_F(parallel_batch, jobs_must_be_a_positive_count) {
  for (const char* jobs : {"0", "-1", "x"})
    EXPECT_EQ(run({"--jobs", jobs, "张三"}, "").status, 2) << jobs;
}

}  // namespace
