// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-records run in-process on the fixture tables, for the record and sheet commands: their output,
// and the numbers `zzh --format jsonl` gives for the same names and readings.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "records/commands/run_records.h"
#include "tests/cli/cli_fixture.h"

namespace zzh::test {

class records_cli : public cli_fixture {
 protected:
  /// zzh-records with args, as `zzh marc ...` or `zzh sheet ...` runs it.
  run_output run(const std::vector<std::string>& args) {
    return run_in_folder(args, "", false, zzh::cli::run_records);
  }

  // The numbers zzh --format jsonl gives, one per name.
  std::vector<std::string> jsonl_numbers(std::vector<std::string> args) {
    args.insert(args.begin(), {"--format", "jsonl"});
    const auto result = run_in_folder(args);
    std::vector<std::string> numbers;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
      numbers.push_back(nlohmann::json::parse(line)["number"].get<std::string>());
    return numbers;
  }

  std::string path(const char* name) const { return (m_dir / name).string(); }
};

}  // namespace zzh::test
