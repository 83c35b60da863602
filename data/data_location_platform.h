// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the data lookup of each platform (data_location_posix.cpp, data_location_win32.cpp, chosen by
// the build) and data/data_location.cpp give each other: the executable's own file and the
// separator of a folder list from the platform, the rules of a folder list from the shared part.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zzh {

/// The separator of a list of folders, as the platform's PATH has it (':' or ';').
extern const char folder_list_separator;

/// The running executable's file; error set when the system cannot say.
std::filesystem::path executable_file(std::error_code& error);

/// A folder from an environment variable's value: std::nullopt for an unset, empty or relative one,
/// which the base directory rules ignore.
std::optional<std::filesystem::path> absolute_folder(const std::optional<std::string>& value);

/// Adds path to folders unless it is empty or listed already ("/usr/share/zzh/" and
/// "/usr/share/zzh" are one folder).
void add_folder(std::vector<std::filesystem::path>& folders, std::filesystem::path path);

}  // namespace zzh
