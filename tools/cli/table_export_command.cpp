// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table export WINCON SOURCE: writes a container's table in the human form that table build
// reads, with the main numbers decoded.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "tools/cli/author_table_forms.h"
#include "tools/cli/commands.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// The export reads the whole container, decodes it, turns the table into its human form and writes
// that out as UTF-8. Each step starts only after the one before it succeeded, so an unreadable or
// unrecognised container leaves the output file untouched. The paths are filled in by CLI11 and
// shared with the action that runs later.
struct export_files {
  std::string wincon;
  std::string source;
};

int run_table_export(const export_files& files, const context& ctx) {
  const auto lo_bytes = read_file_bytes(path_from_utf8(files.wincon));
  if (!lo_bytes) {
    ctx.err << "zzh: " << files.wincon << ": cannot be read\n";
    return 1;
  }
  // A file that can be read may still not be a container, so this failure has its own message,
  // apart from the read error above.
  const auto lo_plain = open_container(*lo_bytes);
  if (!lo_plain) {
    ctx.err << "zzh: " << files.wincon << ": not an author number table container\n";
    return 1;
  }
  const std::u16string ls_out = human_form_of(*lo_plain);
  if (!write_file_bytes(path_from_utf8(files.source), u16_to_utf8(ls_out))) {
    ctx.err << "zzh: " << files.source << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace

command add_table_export_command(CLI::App& table, const context& ctx) {
  auto lo_files = std::make_shared<export_files>();
  auto* lo_app = table.add_subcommand("export", "write a container's table in the human-readable form");
  // The container comes first here, the reverse of table build's order.
  lo_app->add_option("WINCON", lo_files->wincon)->required();
  lo_app->add_option("SOURCE", lo_files->source)->required();
  return {lo_app, [lo_files, &ctx] { return run_table_export(*lo_files, ctx); },
          "  zzh table export WINCON SOURCE\n"
          "                                write a container's table in the human-readable form\n"};
}

}  // namespace zzh::cli
