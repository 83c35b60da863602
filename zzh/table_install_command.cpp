// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table install FILE: checks a library's own table (a container, or the human-readable table of
// "zzh table build") and puts its container into the user's data folder, where both programs find it
// before the shipped one, without root and across package upgrades. The container is written beside
// its final name and renamed over it, so that a program starting meanwhile reads the old table or the
// new one, never half of one; a bad FILE changes nothing. Beside it goes its manifest (size, SHA-256,
// rows), which every later load checks.

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "data/data_location.h"
#include "data/decode_container.h"
#include "data/file_io.h"
#include "data/table_manifest.h"
#include "engine/check_author_table.h"
#include "engine/pack_author_table.h"
#include "cli/command_line.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "cli/output_checks.h"
#include "zzh/zzh_commands.h"
#include "util/sha256.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// Writes the container over target, or says why it could not; target is then as it was.
bool replace_table(const std::filesystem::path& target, const std::string& bytes, std::ostream& err) {
  const file_write written = write_file_bytes(target, bytes);
  if (written.failed == file_write::failure::create)
    err << "zzh: " << utf8_of_path(target.parent_path()) << ": cannot write a file there\n";
  else if (!written)
    err << "zzh: " << utf8_of_path(target) << ": cannot be written; nothing was changed\n";
  return static_cast<bool>(written);
}

int run_install(const std::string& file, const context& ctx) {
  const auto input = path_from_utf8(file);
  const auto bytes = read_file_bytes(input);
  if (!bytes) {
    ctx.err << "zzh: " << file << ": cannot be read; nothing was installed\n";
    return 1;
  }
  const auto folder = user_data_folder(ctx.env);
  if (folder.empty()) {
    ctx.err << "zzh: no user data folder: neither XDG_DATA_HOME nor HOME names an absolute folder\n";
    return 1;
  }
  // A container's table passes the same checks as a human-readable one, through its exported form;
  // the library's own file is then installed as it is (its decoy, its bytes).
  const auto plain = open_container(*bytes);
  const std::u16string human = plain ? human_form_of(*plain) : utf8_to_u16(*bytes);
  const std::string source = plain ? file + " (exported)" : file;
  const auto table = check_author_table(human, source, ctx.err);
  if (table.problems > 0) {
    ctx.err << "zzh: " << file << ": " << count_text(table.problems, "problem", "problems")
            << "; nothing was installed\n";
    return 1;
  }
  const std::string container = plain ? *bytes : pack_author_table(table);
  // What loading would refuse is not installed: a container cut short, also one whose table
  // passes the checks (it stops at the end of a row, or lacks only its last line end).
  const auto loaded = load_tables_from_bytes(container, "", nullptr);
  if (loaded.decode_failed) {
    ctx.err << "zzh: " << file
            << ": the container is cut short (its table stops before its end) and cannot be loaded; "
               "nothing was installed\n";
    return 1;
  }

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    ctx.err << "zzh: " << utf8_of_path(folder) << ": cannot be created: " << ec.message() << "\n";
    return 1;
  }
  // Another install (or uninstall) at the same time waits for this one, so that the container and
  // the manifest beside it are always of one install.
  const folder_lock lock(folder);
  if (!lock.held() && lock.error() != std::errc::no_lock_available) {
    ctx.err << "zzh: " << utf8_of_path(folder) << ": cannot be locked against another install: "
            << lock.error().message() << "; nothing was installed\n";
    return 1;
  }
  const auto target = folder / path_from_u16(texts::container_file);
  const auto manifest_file = manifest_path(target);
  if (!output_is_not_an_input("table install: ", utf8_of_path(target), {file}, ctx) ||
      !output_is_not_an_input("table install: ", utf8_of_path(manifest_file), {file}, ctx))
    return 2;
  if (!replace_table(target, container, ctx.err)) return 1;
  // The manifest beside it lets every later load tell a table cut short, damaged or replaced.
  const table_manifest manifest{container.size(), sha256_hex(container),
                                loaded.tables ? loaded.tables->author_rows() : 0};
  if (!write_file_bytes(manifest_file, manifest_text(manifest))) {
    ctx.err << "zzh: " << utf8_of_path(manifest_file)
            << ": cannot be written; the table is installed without it\n";
    return 1;
  }
  ctx.out << "zzh: installed " << file << " as " << utf8_of_path(target) << "\n";
  // A folder looked up before the user's (on Linux the program's own: a build tree, a portable
  // folder) may hold a container that stays in use.
  const auto looked_up_first =
      find_data_file(data_folders(ctx.program_folder, ctx.env), path_from_u16(texts::container_file));
  if (looked_up_first != target)
    ctx.err << "zzh: note: " << utf8_of_path(looked_up_first)
            << " is looked up first and stays in use for this program\n";
  return 0;
}

}  // namespace

command add_table_install_command(CLI::App& table, const context& ctx) {
  auto file = std::make_shared<std::string>();
  auto* app = &add_command(table, "install", "check a table of your own and install it for this user");
  add_option(*app, "FILE", *file, "a container, or a human-readable table as table build reads").required();
  return {app, [file, &ctx] { return run_install(*file, ctx); },
          "  zzh table install FILE        check FILE (a container or a human-readable table) and put it\n"
          "                                into the user's data folder, used before the shipped table\n"};
}

}  // namespace zzh::cli
