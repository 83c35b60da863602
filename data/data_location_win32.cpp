// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The data folders on Windows: %APPDATA%\zzh, %PROGRAMDATA%\zzh, then the program's own folder.

#include "data/data_location.h"

#include <windows.h>

#include "data/data_location_platform.h"
#include "util/text_utils.h"

namespace zzh {

extern const char folder_list_separator = ';';

namespace {

// The value in UTF-8: the narrow environment is in the ANSI code page, which cannot hold every name.
std::optional<std::string> env_value(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), size));
  return utf8_of_path(std::filesystem::path(value));
}

// Every user's folder: %PROGRAMDATA%\zzh.
void add_system_folders(std::vector<std::filesystem::path>& folders, const data_environment& env) {
  if (const auto base = absolute_folder(env.programdata)) add_folder(folders, *base / "zzh");
}

}  // namespace

data_environment data_environment::current() { return {env_value(L"APPDATA"), env_value(L"PROGRAMDATA")}; }

std::filesystem::path executable_file(std::error_code& error) {
  std::wstring name(MAX_PATH, L'\0');
  DWORD length = 0;
  while ((length = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()))) == name.size())
    name.resize(name.size() * 2);
  name.resize(length);
  if (length == 0) error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
  return std::filesystem::path(name);
}

std::filesystem::path user_data_folder(const data_environment& env) {
  if (const auto base = absolute_folder(env.appdata)) return *base / "zzh";
  return {};
}

std::vector<std::filesystem::path> data_folders(const std::filesystem::path& program_folder,
                                                const data_environment& env) {
  std::vector<std::filesystem::path> folders;
  // The installer and the portable zip put the shipped data beside the program, so a library's own
  // table in the user's or every user's folder is only used when those come first.
  add_folder(folders, user_data_folder(env));
  add_system_folders(folders, env);
  add_folder(folders, program_folder);
  return folders;
}

}  // namespace zzh
