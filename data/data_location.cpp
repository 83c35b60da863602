// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/data_location.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "util/text_utils.h"

namespace zzh {

namespace {

std::optional<std::string> env_value(const char* as_name) {
  if (const char* lp_value = std::getenv(as_name)) return std::string(lp_value);
  return std::nullopt;
}

// The base directory rules: a relative or empty value is invalid and is ignored.
std::optional<std::filesystem::path> absolute_folder(const std::optional<std::string>& as_value) {
  if (!as_value || as_value->empty()) return std::nullopt;
  auto lpath = path_from_utf8(*as_value);
  if (!lpath.is_absolute()) return std::nullopt;
  return lpath.lexically_normal();
}

void add_folder(std::vector<std::filesystem::path>& folders, std::filesystem::path lpath) {
  if (lpath.empty()) return;
  lpath = lpath.lexically_normal();
  // "/usr/share/zzh/" and "/usr/share/zzh" are one folder.
  if (!lpath.has_filename() && lpath.has_parent_path() && lpath != lpath.root_path())
    lpath = lpath.parent_path();
  if (std::find(folders.begin(), folders.end(), lpath) == folders.end()) folders.push_back(std::move(lpath));
}

}  // namespace

data_environment data_environment::current() {
  return {env_value("XDG_DATA_HOME"), env_value("XDG_DATA_DIRS"), env_value("HOME")};
}

std::filesystem::path program_folder(const char* as_argv0) {
  std::error_code ec;
  auto lpath = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec && as_argv0 != nullptr && *as_argv0 != '\0') lpath = std::filesystem::absolute(as_argv0, ec);
  if (ec) return {};
  return lpath.parent_path();
}

std::filesystem::path user_data_folder(const data_environment& env) {
  if (const auto lbase = absolute_folder(env.xdg_data_home)) return *lbase / "zzh";
  if (const auto lhome = absolute_folder(env.home)) return *lhome / ".local" / "share" / "zzh";
  return {};
}

std::vector<std::filesystem::path> data_folders(const std::filesystem::path& as_program_folder,
                                                const data_environment& env) {
  std::vector<std::filesystem::path> lfolders;
  add_folder(lfolders, as_program_folder);
  add_folder(lfolders, user_data_folder(env));
  // An unset or empty XDG_DATA_DIRS means the default list.
  std::string ls_dirs = env.xdg_data_dirs.value_or("");
  if (ls_dirs.empty()) ls_dirs = "/usr/local/share:/usr/share";
  std::size_t ll_start = 0;
  while (ll_start <= ls_dirs.size()) {
    const auto ll_end = std::min(ls_dirs.find(':', ll_start), ls_dirs.size());
    if (const auto lbase = absolute_folder(ls_dirs.substr(ll_start, ll_end - ll_start)))
      add_folder(lfolders, *lbase / "zzh");
    ll_start = ll_end + 1;
  }
  if (!as_program_folder.empty()) add_folder(lfolders, as_program_folder / ".." / "share" / "zzh");
  return lfolders;
}

std::filesystem::path find_data_file(const std::vector<std::filesystem::path>& folders,
                                     const std::filesystem::path& as_name) {
  for (const auto& lfolder : folders) {
    const auto lpath = lfolder / as_name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(lpath, ec)) return lpath;
  }
  return {};
}

std::string describe_folders(const std::vector<std::filesystem::path>& folders) {
  std::string ls_line;
  for (const auto& lfolder : folders) {
    if (!ls_line.empty()) ls_line += ':';
    ls_line += utf8_of_path(lfolder);
  }
  return ls_line;
}

}  // namespace zzh
