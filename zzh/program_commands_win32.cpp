// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The programs that zzh runs, on Windows: zzh-records and zzh-serve are not built for Windows yet,
// so their commands say so.

#include <system_error>

#include "zzh/program_commands.h"
#include "zzh/program_commands_platform.h"

namespace zzh::cli {

bool is_executable_file(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec);
}

int run_program(const program_command& which, const std::vector<std::string>& /*args*/, const context& ctx) {
  ctx.err << "zzh: " << command_words_of(which) << ": not available on Windows yet; the program "
          << which.program << " runs on Linux (package " << which.package << ")\n";
  return 1;
}

}  // namespace zzh::cli
