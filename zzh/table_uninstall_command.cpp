// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table uninstall: removes the table that "zzh table install" put into the user's data folder,
// so that the shipped table is used again.

#include <filesystem>
#include <string>
#include <system_error>

#include "data/data_location.h"
#include "data/file_io.h"
#include "data/table_manifest.h"
#include "engine/texts.h"
#include "cli/command_line.h"
#include "zzh/zzh_commands.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

int run_uninstall(const context& ctx) {
  const auto folder = user_data_folder(ctx.env);
  if (folder.empty()) {
    ctx.err << "zzh: no user data folder: neither XDG_DATA_HOME nor HOME names an absolute folder\n";
    return 1;
  }
  const auto target = folder / path_from_u16(texts::container_file);
  // Not in the middle of an install: the container and its manifest go together.
  const folder_lock lock(folder);
  std::error_code ec;
  // Whatever is installed goes: a file, or a link (the link itself, also a dangling one; never
  // what it points to).
  const auto status = std::filesystem::symlink_status(target, ec);
  if (!std::filesystem::is_regular_file(status) && !std::filesystem::is_symlink(status)) {
    ctx.out << "zzh: no table is installed in " << utf8_of_path(folder) << "; nothing to remove\n";
    return 0;
  }
  if (!std::filesystem::remove(target, ec) || ec) {
    ctx.err << "zzh: " << utf8_of_path(target) << ": cannot be removed: " << ec.message() << "\n";
    return 1;
  }
  std::filesystem::remove(manifest_path(target), ec);
  // The folder goes too when the table was all it held.
  std::filesystem::remove(folder, ec);
  ctx.out << "zzh: removed " << utf8_of_path(target) << "\n";
  return 0;
}

}  // namespace

command add_table_uninstall_command(CLI::App& table, const context& ctx) {
  auto* app = &add_command(table, "uninstall", "remove the table installed for this user");
  return {app, [&ctx] { return run_uninstall(ctx); },
          "  zzh table uninstall           remove it again: the shipped table is used\n"};
}

}  // namespace zzh::cli
