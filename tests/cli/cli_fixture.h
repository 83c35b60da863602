// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh run in-process on the fixture tables, which a test folder holds as the program's own folder:
// what a run printed and how it ended, and input in GB18030 as a Chinese Windows program saves it.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "tests/support/temp_dir.h"
#include "tools/cli/run_cli.h"

namespace zzh::test {

struct run_output {
  int status = -1;
  std::string out;
  std::string err;
  bool operator==(const run_output&) const = default;
};

/// The UTF-8 text in GB18030.
inline std::string to_gb18030(std::string as_utf8) {
  const iconv_t lo_cd = iconv_open("GB18030", "UTF-8");
  EXPECT_NE(lo_cd, reinterpret_cast<iconv_t>(-1));
  std::string ls_out(as_utf8.size() * 2, '\0');
  char* lp_in = as_utf8.data();
  char* lp_out = ls_out.data();
  std::size_t ll_in = as_utf8.size(), ll_out = ls_out.size();
  EXPECT_NE(iconv(lo_cd, &lp_in, &ll_in, &lp_out, &ll_out), static_cast<std::size_t>(-1));
  iconv_close(lo_cd);
  ls_out.resize(ls_out.size() - ll_out);
  return ls_out;
}

/// A fresh folder with the fixture container and dictionary, in which zzh runs as in its own folder.
class cli_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    const auto lo_plain = zzh::read_utf8_file(ZZH_FIXTURES "/authors.txt");
    ASSERT_TRUE(lo_plain);
    m_dir.write("wincon.dll", zzh::build_container(*lo_plain, u"decoy"));
    m_dir.write("chinaword.txt", zzh::read_file_bytes(ZZH_FIXTURES "/chinaword.txt").value_or(""));
  }

  /// Runs zzh with args on input; standard error counts as a terminal when lb_terminal.
  run_output run_in_folder(const std::vector<std::string>& args, const std::string& input = "",
                           bool lb_terminal = false) {
    std::istringstream in(input);
    std::ostringstream out, err;
    run_output lo;
    lo.status = zzh::cli::run_cli(args, zzh::cli::context{in, out, err, lb_terminal, m_dir.path()});
    lo.out = out.str();
    lo.err = err.str();
    return lo;
  }

  /// The same with --data naming the folder.
  run_output run_with_data(std::vector<std::string> args, const std::string& input = "",
                           bool lb_terminal = false) {
    args.insert(args.begin(), {"--data", m_dir.path().string()});
    return run_in_folder(args, input, lb_terminal);
  }

  zzh::test::temp_dir m_dir;
};

}  // namespace zzh::test
