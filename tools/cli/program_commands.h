// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The commands of zzh that programs of their own run, so that zzh links nothing heavier than the
// core, as git keeps libcurl in git-remote-http: zzh marc and zzh sheet run zzh-records (YAZ,
// libzip, expat), zzh serve runs zzh-serve (cpp-httplib). zzh finds the program in its own
// folder (a build tree, /usr/bin, a portable folder's bin/) or else in ../libexec/zzh beside that
// folder, and execs it in its own place with the arguments unchanged, so that the program's exit
// status and the signals it is sent (SIGHUP, SIGTERM) are its own:
//   zzh marc ARGS...   runs   zzh-records marc ARGS...
//   zzh sheet ARGS...  runs   zzh-records sheet ARGS...
//   zzh serve ARGS...  runs   zzh-serve ARGS...
//   zzh table learn ARGS...  runs   zzh-records table learn ARGS...
// A program that runs several commands is given the command's words first; zzh-serve runs one.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/records_help.h"
#include "serve/serve_help.h"
#include "tools/cli/commands.h"

namespace zzh::cli {

/// One command of zzh that another program runs.
struct program_command {
  const char* group;        // the group it belongs to ("table"), or nullptr for a command of the root
  const char* name;         // its word on the command line
  const char* description;  // its line in the help's list of commands
  const char* usage;        // its lines in the help's footer
  const char* program;      // the program that runs it
  const char* package;      // the Debian package that ships the program
  bool given_words;         // the program is given the command's words before its arguments
};

inline constexpr program_command serve_program_command{
    nullptr, "serve", serve_description, serve_usage, "zzh-serve", "zzh-server", false};
inline constexpr program_command marc_program_command{
    nullptr, "marc", marc_description, marc_usage, "zzh-records", "zzh-records", true};
inline constexpr program_command sheet_program_command{
    nullptr, "sheet", sheet_description, sheet_usage, "zzh-records", "zzh-records", true};

inline constexpr program_command learn_program_command{
    "table", "learn", learn_description, learn_usage, "zzh-records", "zzh-records", true};

/// Every command that another program runs.
inline constexpr const program_command* program_commands[] = {&serve_program_command, &marc_program_command,
                                                              &sheet_program_command, &learn_program_command};

/// The command that another program runs whose words begin args (zzh's arguments), or nullptr.
const program_command* program_command_for(const std::vector<std::string>& args);

/// The program name in folder, else in folder/../libexec/zzh; empty when neither holds an
/// executable file of that name.
std::filesystem::path find_program(const std::filesystem::path& folder, std::string_view name);

/// Runs which's program in place of this process with args, zzh's arguments from the command's
/// words on (the words left out unless the program is given them). Returns only when the program
/// cannot be run: 1, after a message on ctx.err that names the package which ships it when it is
/// not installed.
int run_program(const program_command& which, const std::vector<std::string>& args, const context& ctx);

/// Adds which to parent for the help (its line and its usage), taking any arguments unparsed; its
/// action runs the program with them (zzh's options before the command's word are left out).
command add_program_command(CLI::App& parent, const program_command& which, const context& ctx);

}  // namespace zzh::cli
