// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The whole command line of zzh as one function, so that tests run it in-process on string streams
// and main() only hands over the process's arguments and standard streams.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/tables.h"

namespace zzh::cli {

/// Runs zzh with args (without the program name) on the streams of ctx and returns the exit status:
/// 0 ok, 1 the data could not be loaded or a step failed, 2 usage error (the reason on ctx.err).
/// --help prints the help on ctx.out and returns 0.
int run_cli(const std::vector<std::string>& args, const context& ctx);

/// The same with standard error taken for no terminal and the data folder defaulting to the folder
/// of the running program.
int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

/// The same on the process's standard streams, for main(): err_is_terminal says whether standard
/// error is a terminal, and argv0 (the program's argv[0], or null where the system tells the program's
/// file itself) finds the program's folder.
int run_cli_on_standard_streams(const std::vector<std::string>& args, bool err_is_terminal, const char* argv0);

}  // namespace zzh::cli
