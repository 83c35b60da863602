// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/data_location.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "util/text_utils.h"

namespace zzh {

namespace {

#ifdef _WIN32
constexpr char list_separator = ';';

// The value in UTF-8: the narrow environment is in the ANSI code page, which cannot hold every name.
std::optional<std::string> env_value(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return utf8_of_path(std::filesystem::path(value));
}
#else
constexpr char list_separator = ':';

std::optional<std::string> env_value(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}
#endif

// The base directory rules: a relative or empty value is invalid and is ignored.
std::optional<std::filesystem::path> absolute_folder(const std::optional<std::string>& value) {
  if (!value || value->empty()) return std::nullopt;
  auto path = path_from_utf8(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path.lexically_normal();
}

void add_folder(std::vector<std::filesystem::path>& folders, std::filesystem::path path) {
  if (path.empty()) return;
  path = path.lexically_normal();
  // "/usr/share/zzh/" and "/usr/share/zzh" are one folder.
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  if (std::find(folders.begin(), folders.end(), path) == folders.end()) folders.push_back(std::move(path));
}

}  // namespace

#ifdef _WIN32
data_environment data_environment::current() { return {env_value(L"APPDATA"), env_value(L"PROGRAMDATA")}; }

std::filesystem::path program_folder(const char* argv0) {
  std::error_code ec;
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()))) == name.size())
    name.resize(name.size() * 2);
  name.resize(length);
  auto path = std::filesystem::path(name);
  if (length == 0) ec = std::error_code(static_cast<int>(GetLastError()), std::system_category());
#else
data_environment data_environment::current() {
  return {env_value("XDG_DATA_HOME"), env_value("XDG_DATA_DIRS"), env_value("HOME")};
}

std::filesystem::path program_folder(const char* argv0) {
  std::error_code ec;
  auto path = std::filesystem::canonical("/proc/self/exe", ec);
#endif
  if (ec && argv0 != nullptr && *argv0 != '\0') path = std::filesystem::absolute(argv0, ec);
  if (ec) return {};
  return path.parent_path();
}

#ifdef _WIN32
std::filesystem::path user_data_folder(const data_environment& env) {
  if (const auto lbase = absolute_folder(env.appdata)) return *lbase / "zzh";
  return {};
}

namespace {

// Every user's folder: %PROGRAMDATA%\zzh.
void add_system_folders(std::vector<std::filesystem::path>& folders, const std::filesystem::path&,
                        const data_environment& env) {
  if (const auto lbase = absolute_folder(env.programdata)) add_folder(folders, *lbase / "zzh");
}

}  // namespace
#else
std::filesystem::path user_data_folder(const data_environment& env) {
  if (const auto lbase = absolute_folder(env.xdg_data_home)) return *lbase / "zzh";
  if (const auto lhome = absolute_folder(env.home)) return *lhome / ".local" / "share" / "zzh";
  return {};
}

namespace {

// Each of $XDG_DATA_DIRS with /zzh, then ../share/zzh beside the program.
void add_system_folders(std::vector<std::filesystem::path>& folders, const std::filesystem::path& program_folder,
                        const data_environment& env) {
  // An unset or empty XDG_DATA_DIRS means the default list.
  std::string dirs = env.xdg_data_dirs.value_or("");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const auto end = std::min(dirs.find(':', start), dirs.size());
    if (const auto lbase = absolute_folder(dirs.substr(start, end - start))) add_folder(folders, *lbase / "zzh");
    start = end + 1;
  }
  if (!program_folder.empty()) add_folder(folders, program_folder / ".." / "share" / "zzh");
}

}  // namespace
#endif

std::vector<std::filesystem::path> data_folders(const std::filesystem::path& program_folder,
                                                const data_environment& env) {
  std::vector<std::filesystem::path> lfolders;
#ifdef _WIN32
  // The installer and the portable zip put the shipped data beside the program, so a library's own
  // table in the user's or every user's folder is only used when those come first.
  add_folder(lfolders, user_data_folder(env));
  add_system_folders(lfolders, program_folder, env);
  add_folder(lfolders, program_folder);
#else
  add_folder(lfolders, program_folder);
  add_folder(lfolders, user_data_folder(env));
  add_system_folders(lfolders, program_folder, env);
#endif
  return lfolders;
}

std::filesystem::path find_data_file(const std::vector<std::filesystem::path>& folders,
                                     const std::filesystem::path& name) {
  for (const auto& lfolder : folders) {
    const auto path = lfolder / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return {};
}

std::string describe_folders(const std::vector<std::filesystem::path>& folders) {
  std::string line;
  for (const auto& lfolder : folders) {
    if (!line.empty()) line += list_separator;
    line += utf8_of_path(lfolder);
  }
  return line;
}

}  // namespace zzh
