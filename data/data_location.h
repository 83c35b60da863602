// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Where the programs find their data files, the same for zzh and zzh-gui: the program's own folder
// (a build tree or a portable folder), the user's data folder (where a library's own table goes),
// the system data folders, then ../share/zzh beside the executable (a relocated tree); on Windows
// %APPDATA%\zzh (the user's), %PROGRAMDATA%\zzh (every user's), then the program's folder, where the
// installer and the portable zip put the shipped data. Each file is
// taken from the first folder that holds it, so a library's own container can sit in the user's
// folder while the dictionary still comes from the package.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zzh {

/// The environment variables the lookup reads; an unset variable is std::nullopt.
struct data_environment {
#ifdef _WIN32
  std::optional<std::string> appdata;      // in UTF-8, as every value here
  std::optional<std::string> programdata;
#else
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_data_dirs;
  std::optional<std::string> home;
#endif
  /// The process's own environment.
  static data_environment current();
};

/// The folder of the running executable (/proc/self/exe; on Windows the module's file name), or the
/// folder of `argv0` made absolute when that cannot be read; empty when neither is known.
std::filesystem::path program_folder(const char* argv0 = nullptr);

/// The user's data folder for zzh: $XDG_DATA_HOME/zzh, or $HOME/.local/share/zzh when
/// XDG_DATA_HOME is unset, empty or relative; on Windows %APPDATA%\zzh. Empty when neither gives an
/// absolute folder.
std::filesystem::path user_data_folder(const data_environment& env);

/// The folders searched, in order: `program_folder`; the user's data folder; each absolute entry
/// of $XDG_DATA_DIRS (default "/usr/local/share:/usr/share") with /zzh; `program_folder`/../share/zzh.
/// On Windows: the user's data folder, %PROGRAMDATA%\zzh, `program_folder`.
/// Empty or relative entries are skipped, and a folder already listed is not listed again.
std::vector<std::filesystem::path> data_folders(const std::filesystem::path& program_folder,
                                                const data_environment& env);

/// The first folder's `name` that exists as a regular file (or a link to one); empty when no
/// folder holds it.
std::filesystem::path find_data_file(const std::vector<std::filesystem::path>& folders,
                                     const std::filesystem::path& name);

/// The folders to search as one line for messages ("a:b:c"; on Windows "a;b;c", as PATH lists them).
std::string describe_folders(const std::vector<std::filesystem::path>& folders);

}  // namespace zzh
