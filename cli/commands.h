// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the commands of every zzh program share (zzh, zzh-records, zzh-serve): the streams and facts
// of one run (context) and the shape in which a command hands itself to its program's run function
// (run_cli, run_records); a command declares its options through command_line.h. A command that
// numbers names loads the tables with open_tables() (tables.h), numbers each name through a
// zzh::session with number_in_batch() and reports through a zzh::batch_report; it prints rows with
// a row_writer (writers.h). Messages go to ctx.err as "zzh: ..."; the action returns the exit
// status: 0 ok, 1 data could not be loaded or a step failed, 2 usage.
#pragma once

#include <filesystem>
#include <functional>
#include <istream>
#include <ostream>
#include <string>

#include "data/data_location.h"

namespace CLI {
class App;
}

namespace zzh::cli {

/// The streams and facts of one run of zzh.
struct context {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  /// Standard error is a terminal (a batch then ends with its summary line).
  bool err_is_terminal = false;
  /// The folder of the program: the first place the data files are looked up in when --data is not
  /// given.
  std::filesystem::path program_folder;
  /// The environment the data lookup and the user's data folder come from.
  data_environment env = data_environment::current();
};

/// What a command runs once the command line has been parsed; it returns the exit status.
using command_action = std::function<int()>;

/// One command as it hands itself to run_cli.
struct command {
  CLI::App* app = nullptr;  // its subcommand (the root app for numbering)
  command_action run;
  std::string usage;  // its lines in the help text's footer, each ending with a line feed
};

/// The last lines of every program's help.
inline constexpr const char* exit_status_help =
    "\nExit status: 0 ok, 1 the data could not be loaded or a step failed, 2 usage error.";

}  // namespace zzh::cli
