// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "zzh/program_commands.h"

#include <algorithm>

#include "cli/command_line.h"
#include "zzh/program_commands_platform.h"

namespace zzh::cli {

// Matches zzh's arguments to a command that another program runs, finds that program's file, and
// builds the help entry whose action starts it. The words from words_of are the shared key for
// matching, messages and the rebuilt argument list. run_cli tries program_command_for before any
// parsing, so the action added here runs only when something, such as an option, precedes the
// command's words.
std::vector<std::string> words_of(const program_command& which) {
  std::vector<std::string> words;
  if (which.group) words.emplace_back(which.group);
  words.emplace_back(which.name);
  return words;
}

std::string command_words_of(const program_command& which) {
  std::string words;
  for (const auto& word : words_of(which)) words += (words.empty() ? "" : " ") + word;
  return words;
}

// Works on the path's text alone, without following symbolic links: /usr/bin gives
// /usr/libexec/zzh.
std::filesystem::path libexec_folder(const std::filesystem::path& folder) {
  return (folder / ".." / "libexec" / "zzh").lexically_normal();
}

const program_command* program_command_for(const std::vector<std::string>& args) {
  for (const auto* entry : program_commands) {
    const auto words = words_of(*entry);
    // The size test comes first because std::equal would read past the end of shorter args;
    // "table" alone does not match "table learn".
    if (args.size() >= words.size() && std::equal(words.begin(), words.end(), args.begin()))
      return entry;
  }
  return nullptr;
}

std::filesystem::path find_program(const std::filesystem::path& folder, std::string_view name) {
  for (const auto& candidate : {folder / name, libexec_folder(folder) / name})
    if (is_executable_file(candidate)) return candidate;
  return {};
}

command add_program_command(CLI::App& parent, const program_command& which, const context& ctx) {
  // The program parses its own options, --help among them.
  auto* app = &add_pass_on_command(parent, which.name, which.description);
  // which and ctx are captured by reference, so both must outlive the returned command.
  return {app,
          [app, &which, &ctx] {
            // run_program expects the command's words in front and drops them itself unless
            // given_words is set.
            auto program_args = words_of(which);
            const auto rest = passed_on_args(*app);
            program_args.insert(program_args.end(), rest.begin(), rest.end());
            return run_program(which, program_args, ctx);
          },
          which.usage};
}

}  // namespace zzh::cli
