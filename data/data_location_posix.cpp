// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The data folders on POSIX systems: the program's own folder, the XDG base directories, then
// ../share/zzh beside the program.

#include "data/data_location.h"

#include <algorithm>
#include <cstdlib>

#include "data/data_location_platform.h"

namespace zzh {

extern const char folder_list_separator = ':';

namespace {

std::optional<std::string> env_value(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

// Each of $XDG_DATA_DIRS with /zzh, then ../share/zzh beside the program.
void add_system_folders(std::vector<std::filesystem::path>& folders, const std::filesystem::path& program_folder,
                        const data_environment& env) {
  // An unset or empty XDG_DATA_DIRS means the default list.
  std::string dirs = env.xdg_data_dirs.value_or("");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const auto end = std::min(dirs.find(':', start), dirs.size());
    if (const auto base = absolute_folder(dirs.substr(start, end - start))) add_folder(folders, *base / "zzh");
    start = end + 1;
  }
  if (!program_folder.empty()) add_folder(folders, program_folder / ".." / "share" / "zzh");
}

}  // namespace

data_environment data_environment::current() {
  return {env_value("XDG_DATA_HOME"), env_value("XDG_DATA_DIRS"), env_value("HOME")};
}

std::filesystem::path executable_file(std::error_code& error) {
  return std::filesystem::canonical("/proc/self/exe", error);
}

std::filesystem::path user_data_folder(const data_environment& env) {
  if (const auto base = absolute_folder(env.xdg_data_home)) return *base / "zzh";
  if (const auto home = absolute_folder(env.home)) return *home / ".local" / "share" / "zzh";
  return {};
}

std::vector<std::filesystem::path> data_folders(const std::filesystem::path& program_folder,
                                                const data_environment& env) {
  std::vector<std::filesystem::path> folders;
  add_folder(folders, program_folder);
  add_folder(folders, user_data_folder(env));
  add_system_folders(folders, program_folder, env);
  return folders;
}

}  // namespace zzh
