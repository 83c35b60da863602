// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "zzh/program_commands.h"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "cli/command_line.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// The command's words as zzh's arguments begin with them: "marc", or "table" "learn".
std::vector<std::string> words_of(const program_command& which) {
  std::vector<std::string> words;
  if (which.group) words.emplace_back(which.group);
  words.emplace_back(which.name);
  return words;
}

bool is_executable_file(const std::filesystem::path& file) {
  std::error_code ec;
#ifdef _WIN32
  return std::filesystem::is_regular_file(file, ec);
#else
  return std::filesystem::is_regular_file(file, ec) && access(file.c_str(), X_OK) == 0;
#endif
}

std::filesystem::path libexec_folder(const std::filesystem::path& folder) {
  return (folder / ".." / "libexec" / "zzh").lexically_normal();
}

}  // namespace

const program_command* program_command_for(const std::vector<std::string>& args) {
  for (const auto* entry : program_commands) {
    const auto words = words_of(*entry);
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

int run_program(const program_command& which, const std::vector<std::string>& args, const context& ctx) {
  std::string command_words;
  for (const auto& word : words_of(which)) command_words += (command_words.empty() ? "" : " ") + word;
#ifdef _WIN32
  // zzh-records and zzh-serve are not built for Windows yet.
  (void)args;
  ctx.err << "zzh: " << command_words << ": not available on Windows yet; the program " << which.program
          << " runs on Linux (package " << which.package << ")\n";
  return 1;
#else
  const auto program = find_program(ctx.program_folder, which.program);
  if (program.empty()) {
    ctx.err << "zzh: " << command_words << ": the program " << which.program
            << " is not installed (looked in " << utf8_of_path(ctx.program_folder) << " and "
            << utf8_of_path(libexec_folder(ctx.program_folder)) << "); it comes with the package "
            << which.package << "\n";
    return 1;
  }
  const std::size_t skipped = which.given_words ? 0 : words_of(which).size();
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), args.begin() + static_cast<std::ptrdiff_t>(std::min(skipped, args.size())),
              args.end());
  std::vector<char*> pointers;
  for (auto& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  // What zzh wrote so far must not be lost with its buffers when the program takes the process over.
  ctx.out.flush();
  ctx.err.flush();
  std::cout.flush();
  std::cerr.flush();
  execv(pointers[0], pointers.data());
  ctx.err << "zzh: " << command_words << ": cannot run " << utf8_of_path(program) << ": "
          << std::strerror(errno) << "\n";
  return 1;
#endif
}

command add_program_command(CLI::App& parent, const program_command& which, const context& ctx) {
  // The program parses its own options, --help among them.
  auto* app = &add_pass_on_command(parent, which.name, which.description);
  return {app,
          [app, &which, &ctx] {
            auto program_args = words_of(which);
            const auto rest = passed_on_args(*app);
            program_args.insert(program_args.end(), rest.begin(), rest.end());
            return run_program(which, program_args, ctx);
          },
          which.usage};
}

}  // namespace zzh::cli
