// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh: the command-line companion of the desktop program. Numbers author names in a batch (TSV or
// JSON lines), packs and unpacks the scrambled author number table, and builds a container from a
// library's own table. Everything but the process's own streams lives in run_cli(); this file
// hands them over on POSIX systems.

#include <unistd.h>

#include <string>
#include <vector>

#include "zzh/run_cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return zzh::cli::run_cli_on_standard_streams(args, isatty(STDERR_FILENO) == 1,
                                               argc > 0 ? argv[0] : nullptr);
}
