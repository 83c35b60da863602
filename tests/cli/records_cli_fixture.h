// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh run in-process on the fixture tables, for the record and sheet commands: their output, and
// the numbers `zzh --format jsonl` gives for the same names and readings.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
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
};

class records_cli : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto lo_plain = zzh::read_utf8_file(ZZH_FIXTURES "/authors.txt");
    ASSERT_TRUE(lo_plain);
    m_dir.write("wincon.dll", zzh::build_container(*lo_plain, u"decoy"));
    m_dir.write("chinaword.txt", zzh::read_file_bytes(ZZH_FIXTURES "/chinaword.txt").value_or(""));
  }

  run_output run(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    run_output lo;
    lo.status = zzh::cli::run_cli(args, zzh::cli::context{in, out, err, false, m_dir.path()});
    lo.out = out.str();
    lo.err = err.str();
    return lo;
  }

  // The numbers zzh --format jsonl gives, one per name.
  std::vector<std::string> jsonl_numbers(std::vector<std::string> args) {
    args.insert(args.begin(), {"--format", "jsonl"});
    const auto lo = run(args);
    std::vector<std::string> lo_numbers;
    std::istringstream lines(lo.out);
    for (std::string ls_line; std::getline(lines, ls_line);)
      lo_numbers.push_back(nlohmann::json::parse(ls_line)["number"].get<std::string>());
    return lo_numbers;
  }

  std::string path(const char* name) const { return (m_dir / name).string(); }

  zzh::test::temp_dir m_dir;
};

}  // namespace zzh::test
