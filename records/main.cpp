// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-records: zzh marc and zzh sheet, which number MARC records and spreadsheets through YAZ,
// libzip and expat, in a program of their own. zzh runs it with its arguments unchanged
// (zzh-records marc ARGS..., zzh-records sheet ARGS...); it can be run so directly too.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "data/data_location.h"
#include "records/commands/run_records.h"
#include "cli/tables.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const zzh::cli::context ctx{std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                              zzh::program_folder(argc > 0 ? argv[0] : nullptr)};
  return zzh::cli::run_records(args, ctx);
}
