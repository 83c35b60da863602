// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What program_commands.cpp shares with the file of its platform (program_commands_posix.cpp,
// program_commands_win32.cpp, chosen in CMake): the command's words, the folder of the programs
// beside zzh's, and the test that a file is a program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/program_command_list.h"

namespace zzh::cli {

/// The command's words as zzh's arguments begin with them: "marc", or "table" "learn".
std::vector<std::string> words_of(const program_command& which);

/// The command's words joined by spaces, as messages name the command: "table learn".
std::string command_words_of(const program_command& which);

/// folder/../libexec/zzh, where a system installation keeps the programs zzh runs.
std::filesystem::path libexec_folder(const std::filesystem::path& folder);

/// Whether file is a regular file that this process may run.
bool is_executable_file(const std::filesystem::path& file);

}  // namespace zzh::cli
