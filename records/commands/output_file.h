// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Writing a command's output file whole (through write_file_bytes, so that a failed run never leaves
// it half-written), or as a stream into a new file renamed over it when complete, with the
// command's message when it cannot be; a killed run leaves nothing beside it.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string_view>

#include "cli/commands.h"

namespace zzh::cli {

/// Writes bytes as the whole of file. False, with the reason on ctx.err, when it cannot be created,
/// written or renamed; the file is then as it was.
bool write_output_file(const std::filesystem::path& file, std::string_view bytes, const context& ctx);

/// Writes file as a stream: write gets a stream into a new, unnamed file in its folder and returns
/// false to give up (its own reason reported by the caller), and the new file takes file's place
/// only when write returned true and every byte reached the disk. False when file was not written (with the reason
/// on ctx.err unless write gave up); the file is then as it was.
bool write_output_stream(const std::filesystem::path& file, const std::function<bool(std::ostream&)>& write,
                         const context& ctx);

}  // namespace zzh::cli
