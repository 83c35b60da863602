// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The commands of zzh that programs of their own run, so that zzh links nothing heavier than the
// core, as git keeps libcurl in git-remote-http: zzh marc and zzh sheet run zzh-records (YAZ,
// libzip, expat), zzh serve runs zzh-serve (Boost.Beast). zzh finds the program in its own
// folder (a build tree, /usr/bin, a portable folder's bin/) or else in ../libexec/zzh beside that
// folder, and execs it in its own place with the arguments unchanged, so that the program's exit
// status and the signals it is sent (SIGHUP, SIGTERM) are its own:
//   zzh marc ARGS...   runs   zzh-records marc ARGS...
//   zzh sheet ARGS...  runs   zzh-records sheet ARGS...
//   zzh serve ARGS...  runs   zzh-serve ARGS...
//   zzh table learn ARGS...  runs   zzh-records table learn ARGS...
// A program that runs several commands is given the command's words first; zzh-serve runs one.
// The commands and their help are the list in cli/command-list.txt.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/program_command_list.h"

namespace zzh::cli {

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
