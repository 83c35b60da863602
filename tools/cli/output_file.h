// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Writing a command's output file whole: into a new file beside it, renamed over it only when every
// byte is written, so that a failed run never leaves it half-written.
#pragma once

#include <filesystem>
#include <string_view>

#include "tools/cli/commands.h"

namespace zzh::cli {

/// Writes bytes to file through a temporary file in the same folder (created exclusively, removed
/// on failure). False, with the reason on ctx.err, when it cannot be created, written or renamed.
bool write_output_file(const std::filesystem::path& file, std::string_view bytes, const context& ctx);

}  // namespace zzh::cli
