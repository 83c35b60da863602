// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh run in-process on the fixture tables, which a test folder holds as the program's own folder:
// what a run printed and how it ended, and input in GB18030 as a Chinese Windows program saves it.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/decode_container.h"
#include "data/file_io.h"
#include "tests/support/temp_dir.h"
#include "zzh/run_cli.h"
#include "util/encoding_converter.h"

namespace zzh::test {

struct run_output {
  int status = -1;
  std::string out;
  std::string err;
  bool operator==(const run_output&) const = default;
};

/// The UTF-8 text in GB18030.
inline std::string to_gb18030(std::string_view utf8) {
  zzh::encoding_converter converter("GB18030", "UTF-8");
  std::string out;
  std::size_t bad_at = 0;
  EXPECT_TRUE(converter.convert(utf8, out, bad_at)) << "byte " << bad_at;
  return out;
}

/// A fresh folder with the fixture container and dictionary, in which zzh runs as in its own folder.
class cli_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    const auto plain = zzh::read_utf8_file(ZZH_FIXTURES "/authors.txt");
    ASSERT_TRUE(plain);
    m_dir.write("wincon.dll", zzh::build_container(*plain, u"decoy"));
    m_dir.write("chinaword.txt", zzh::read_file_bytes(ZZH_FIXTURES "/chinaword.txt").value_or(""));
  }

  /// A program's command line as one function: run_cli (zzh), run_records (zzh-records).
  using program_run = int (*)(const std::vector<std::string>&, const zzh::cli::context&);

  /// Runs zzh (or the program of run) with args on input; standard error counts as a terminal when
  /// terminal.
  run_output run_in_folder(const std::vector<std::string>& args, const std::string& input = "",
                           bool terminal = false, program_run run = zzh::cli::run_cli) {
    std::istringstream in(input);
    std::ostringstream out, err;
    run_output output;
    output.status = run(args, zzh::cli::context{in, out, err, terminal, m_dir.path()});
    output.out = out.str();
    output.err = err.str();
    return output;
  }

  /// The same with --data naming the folder.
  run_output run_with_data(std::vector<std::string> args, const std::string& input = "",
                           bool terminal = false) {
    args.insert(args.begin(), {"--data", m_dir.path().string()});
    return run_in_folder(args, input, terminal);
  }

  zzh::test::temp_dir m_dir;
};

}  // namespace zzh::test
