// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Whole-file reads and writes for the reference data: every file is opened, read or written whole,
// and closed before the next one is opened.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zzh {

/// The bytes of a whole regular file, or std::nullopt when it is missing, not a regular file or
/// cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

/// Creates or replaces the file with the given bytes. False when it cannot be opened or written.
bool write_file_bytes(const std::filesystem::path& file, std::string_view bytes);

/// A whole UTF-8 text file as UTF-16 (byte-order mark skipped, invalid bytes as U+FFFD).
std::optional<std::u16string> read_utf8_file(const std::filesystem::path& file);

}  // namespace zzh
