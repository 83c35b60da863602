// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh run in-process on the fixture tables: what standard output and standard error say, and the
// exit status.

#include "tools/cli/run_cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "tests/support/temp_dir.h"

namespace {

struct run_output {
  int status = -1;
  std::string out;
  std::string err;
};

class run_cli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    const auto lo_plain = zzh::read_utf8_file(ZZH_FIXTURES "/authors.txt");
    ASSERT_TRUE(lo_plain);
    m_dir.write("wincon.dll", zzh::build_container(*lo_plain, u"decoy"));
    m_dir.write("chinaword.txt", zzh::read_file_bytes(ZZH_FIXTURES "/chinaword.txt").value_or(""));
  }

  /// Runs zzh --data DIR args on input; standard error counts as a terminal when lb_terminal.
  run_output run(std::vector<std::string> args, const std::string& input = "", bool lb_terminal = false) {
    args.insert(args.begin(), {"--data", m_dir.path().string()});
    std::istringstream in(input);
    std::ostringstream out, err;
    run_output lo;
    lo.status = zzh::cli::run_cli(args, zzh::cli::context{in, out, err, lb_terminal, m_dir.path()});
    lo.out = out.str();
    lo.err = err.str();
    return lo;
  }

  zzh::test::temp_dir m_dir;
};

TEST_F(run_cli, names_from_arguments_and_from_standard_input_give_the_same_rows) {
  const std::string want = "张三\tZ730\n欧阳修\tO320\n曾国\tC100\nabc\t\n";
  const auto lo_args = run({"张三", "欧阳修", "曾国", "abc"});
  EXPECT_EQ(lo_args.status, 0) << lo_args.err;
  EXPECT_EQ(lo_args.out, want);
  const auto lo_stdin = run({}, "张三\r\n欧阳修\n曾国\nabc");
  EXPECT_EQ(lo_stdin.status, 0) << lo_stdin.err;
  EXPECT_EQ(lo_stdin.out, want);
}

TEST_F(run_cli, exit_status_names_the_kind_of_failure) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"--format", "xml", "张三"}, 2, "--format"},
      {{"pack", "only-one"}, 2, "CONTAINER"},
      {{"table"}, 2, "subcommand"},
      {{"unpack", (m_dir / "missing.dll").string(), (m_dir / "plain.txt").string()}, 1, "unpack failed"},
  };
  for (const auto& c : cases) {
    const auto lo = run(c.args);
    EXPECT_EQ(lo.status, c.status) << c.args.front();
    EXPECT_NE(lo.err.find(c.err), std::string::npos) << c.args.front() << "\n" << lo.err;
    EXPECT_EQ(lo.out, "") << c.args.front();
  }
  std::filesystem::remove(m_dir / "wincon.dll");
  const auto lo_missing = run({"张三"});
  EXPECT_EQ(lo_missing.status, 1);
  EXPECT_NE(lo_missing.err.find("zzh: 没有找到wincon.dll"), std::string::npos) << lo_missing.err;
}

}  // namespace
