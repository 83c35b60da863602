// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The commands of zzh itself, one file each.
//
// Adding a command (info, table install, ...):
//  1. Write zzh/NAME_command.cpp with one function
//       command add_NAME_command(CLI::App& parent, const context& ctx);
//     It adds its subcommand to parent (the root, or the "table" group for table commands) with its
//     own options, keeps the option values in a std::shared_ptr that its action captures (no global
//     state), and returns the subcommand, the action and its usage lines for the help text.
//  2. Declare the function below and list the file in zzh/CMakeLists.txt.
//  3. Add one line to the list of commands in run_cli.cpp.
// A command that needs a heavy library (YAZ, libzip, expat) lives in the program that links it
// (records/, serve/) and zzh runs that program (program_commands.h): its line goes into
// cli/command-list.txt and its help lines into cli/help/, which both programs' help is made of.
#pragma once

#include "cli/commands.h"

namespace zzh::cli {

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
