// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Writing a command's output file whole (through write_file_bytes, so that a failed run never leaves
// it half-written), with the command's message when it cannot be.
#pragma once

#include <filesystem>
#include <string_view>

#include "tools/cli/commands.h"

namespace zzh::cli {

/// Writes bytes as the whole of file. False, with the reason on ctx.err, when it cannot be created,
/// written or renamed; the file is then as it was.
bool write_output_file(const std::filesystem::path& file, std::string_view bytes, const context& ctx);

}  // namespace zzh::cli
