// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table export WINCON SOURCE: writes a container's table in the human form that table build
// reads, with the main numbers decoded.

#include <memory>
#include <string>

#include "data/decode_container.h"
#include "data/file_io.h"
#include "engine/pack_author_table.h"
#include "cli/command_line.h"
#include "cli/output_checks.h"
#include "zzh/zzh_commands.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

struct export_files {
  std::string container;  // the container file (WINCON on the command line)
  std::string source;
};

int run_table_export(const export_files& files, const context& ctx) {
  if (!output_is_not_an_input("", files.source, {files.container}, ctx)) return 2;
  const auto bytes = read_file_bytes(path_from_utf8(files.container));
  if (!bytes) {
    ctx.err << "zzh: " << files.container << ": cannot be read\n";
    return 1;
  }
  const auto plain = open_container(*bytes);
  if (!plain) {
    ctx.err << "zzh: " << files.container << ": not an author number table container\n";
    return 1;
  }
  const std::u16string out = human_form_of(*plain);
  if (!write_file_bytes(path_from_utf8(files.source), u16_to_utf8(out))) {
    ctx.err << "zzh: " << files.source << ": cannot be written\n";
    return 1;
  }
  return 0;
}

}  // namespace

command add_table_export_command(CLI::App& table, const context& ctx) {
  auto files = std::make_shared<export_files>();
  auto* app = &add_command(table, "export", "write a container's table in the human-readable form");
  add_option(*app, "WINCON", files->container).required();
  add_option(*app, "SOURCE", files->source).required();
  return {app, [files, &ctx] { return run_table_export(*files, ctx); },
          "  zzh table export WINCON SOURCE\n"
          "                                write a container's table in the human-readable form\n"};
}

}  // namespace zzh::cli
