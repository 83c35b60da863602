// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The commands of zzh, one file each, and what they share with the commands of zzh-records: the
// streams and facts of one run (context) and the shape in which a command hands itself to run_cli
// (or run_records); a command declares its options through command_line.h.
//
// Adding a command (info, table install, ...):
//  1. Write tools/cli/NAME_command.cpp with one function
//       command add_NAME_command(CLI::App& parent, const context& ctx);
//     It adds its subcommand to parent (the root, or the "table" group for table commands) with its
//     own options, keeps the option values in a std::shared_ptr that its action captures (no global
//     state), and returns the subcommand, the action and its usage lines for the help text.
//  2. Declare the function below and list the file in tools/cli/CMakeLists.txt.
//  3. Add one line to the list of commands in run_cli.cpp.
// A command that needs a heavy library (YAZ, libzip, cpp-httplib) lives in the program that
// links it (records/, serve/) and zzh runs that program (program_commands.h).
// A command that numbers names loads the tables with open_tables() (tables.h), numbers each name
// through a zzh::session with number_in_batch() and reports through a zzh::batch_report; it prints
// rows with a row_writer (writers.h). Messages go to ctx.err as "zzh: ..."; the action returns the
// exit status: 0 ok, 1 data could not be loaded or a step failed, 2 usage.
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

/// zzh [--data DIR] [--format tsv|jsonl] [--encoding utf-8|gb18030] [--summary] [NAME ...]: the root.
command add_number_command(CLI::App& root, const context& ctx);
/// zzh pack PLAIN CONTAINER
command add_pack_command(CLI::App& root, const context& ctx);
/// zzh unpack CONTAINER PLAIN
command add_unpack_command(CLI::App& root, const context& ctx);
/// zzh table build SOURCE WINCON (parent: the "table" group)
command add_table_build_command(CLI::App& table, const context& ctx);
/// zzh table export WINCON SOURCE (parent: the "table" group)
command add_table_export_command(CLI::App& table, const context& ctx);
/// zzh info [--data DIR]
command add_info_command(CLI::App& root, const context& ctx);
/// zzh table install FILE (parent: the "table" group)
command add_table_install_command(CLI::App& table, const context& ctx);
/// zzh table uninstall (parent: the "table" group)
command add_table_uninstall_command(CLI::App& table, const context& ctx);

}  // namespace zzh::cli
