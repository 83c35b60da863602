// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/data_location.h"

#include <algorithm>
#include <system_error>

#include "data/data_location_platform.h"
#include "util/text_utils.h"

namespace zzh {

// The base directory rules: a relative or empty value is invalid and is ignored.
std::optional<std::filesystem::path> absolute_folder(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  auto path = path_from_utf8(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path.lexically_normal();
}

void add_folder(std::vector<std::filesystem::path>& folders, std::filesystem::path path) {
  if (path.empty()) return;
  // Paths are compared as text, without asking the file system: "/opt/bin/../share/zzh" becomes
  // "/opt/share/zzh" here and then matches an entry spelled that way, while a symbolic link and
  // its target stay two entries.
  path = path.lexically_normal();
  // "/usr/share/zzh/" and "/usr/share/zzh" are one folder.
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  // The first mention keeps its place, and with it its rank in the search.
  if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(std::move(path));
}

std::filesystem::path program_folder(const char* argv0) {
  std::error_code ec;
  auto path = executable_file(ec);
  // A successful absolute() clears ec, so the check below sees the result of whichever lookup ran
  // last; without a usable argv0 the first error stands and the result is empty.
  if (ec && argv0 != nullptr && *argv0 != '\0') path = std::filesystem::absolute(argv0, ec);
  if (ec) return {};
  return path.parent_path();
}

std::filesystem::path find_data_file(const std::vector<std::filesystem::path>& folders,
                                     const std::filesystem::path& name) {
  for (const auto& folder : folders) {
    const auto path = folder / name;
    std::error_code ec;
    // With ec passed, a folder that is missing or cannot be read counts as not holding the file
    // instead of throwing, and the search goes on.
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

std::string describe_folders(const std::vector<std::filesystem::path>& folders) {
  std::string line;
  for (const auto& folder : folders) {
    if (!line.empty()) line += folder_list_separator;
    line += utf8_of_path(folder);
  }
  return line;
}

}  // namespace zzh
