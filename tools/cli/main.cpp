// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh: the command-line companion of the desktop program. Numbers author names in a batch (TSV or
// JSON lines), packs and unpacks the scrambled author number table, and builds a container from a
// library's own table. Everything but the process's own streams lives in run_cli().

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "data/data_location.h"
#include "tools/cli/run_cli.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const zzh::cli::context ctx{std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                                 zzh::program_folder(argc > 0 ? argv[0] : nullptr)};
  return zzh::cli::run_cli(args, ctx);
}
