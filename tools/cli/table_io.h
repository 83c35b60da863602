// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// "Bring your own table": converts between the container "wincon.dll" and a human-friendly
// tab-separated author number table (header line; surname, reading, segment, main number in plain
// decimal, sub-division table), so that a library can pack its own licensed table.
#pragma once

#include <filesystem>
#include <ostream>

namespace zzh::cli {

/// Validates the human table `source` and writes the container `wincon`. Every problem is reported
/// to err as "source:line: reason"; on any problem nothing is written and the result is false.
bool table_build(const std::filesystem::path& source, const std::filesystem::path& wincon, std::ostream& err);

/// Writes the table carried by the container `wincon` in the human form to `source`. False (with a
/// reason on err) when the container cannot be read or the file cannot be written.
bool table_export(const std::filesystem::path& wincon, const std::filesystem::path& source,
                  std::ostream& err);

}  // namespace zzh::cli
