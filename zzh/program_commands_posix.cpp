// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The programs that zzh runs, on POSIX systems: found executable beside zzh or in ../libexec/zzh,
// and run in zzh's place (execv), so that their exit status and signals are their own.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>

#include "util/text_utils.h"
#include "zzh/program_commands.h"
#include "zzh/program_commands_platform.h"

namespace zzh::cli {

bool is_executable_file(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) && access(file.c_str(), X_OK) == 0;
}

int run_program(const program_command& which, const std::vector<std::string>& args, const context& ctx) {
  const std::string command_words = command_words_of(which);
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
}

}  // namespace zzh::cli
