// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The manifest that `zzh table install` writes beside an installed container ("wincon.dll.manifest"):
// the container's size and SHA-256 and the rows its table loads to, so that loading can tell a
// table that was cut short, damaged or replaced since it was installed. A small text file:
//   # zzh table manifest
//   size 123456
//   sha256 <64 lower-case hex digits>
//   rows 20345
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zzh {

struct table_manifest {
  std::uintmax_t size = 0;
  std::string sha256;
  long rows = 0;
  bool operator==(const table_manifest&) const = default;
};

/// The manifest of a container: its path with ".manifest" added.
std::filesystem::path manifest_path(const std::filesystem::path& container);

/// The manifest's text, as table install writes it.
std::string manifest_text(const table_manifest& manifest);

/// The manifest in text, or std::nullopt when it is not one: each of size, sha256 and rows once,
/// a size and rows in decimal digits, a digest of 64 lower-case hex digits; lines starting with '#'
/// and empty lines are skipped, any other line refuses it.
std::optional<table_manifest> parse_manifest(std::string_view text);

/// What differs between the manifest and what was loaded ("size", "SHA-256", "rows", joined by
/// ", "), or "" when nothing does.
std::string manifest_differences(const table_manifest& manifest, const table_manifest& loaded);

}  // namespace zzh
