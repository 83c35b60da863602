// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table export WINCON SOURCE: writes a container's table in the human form.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/table_io.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

struct export_files {
  std::string wincon;
  std::string source;
};

}  // namespace

command add_table_export_command(CLI::App& table, const context& ctx) {
  auto lo_files = std::make_shared<export_files>();
  auto* lo_app = table.add_subcommand("export", "write a container's table in the human-readable form");
  lo_app->add_option("WINCON", lo_files->wincon)->required();
  lo_app->add_option("SOURCE", lo_files->source)->required();
  const auto lo_run = [lo_files, &ctx] {
    return table_export(path_from_utf8(lo_files->wincon), path_from_utf8(lo_files->source), ctx.err) ? 0 : 1;
  };
  return {lo_app, lo_run,
          "  zzh table export WINCON SOURCE\n"
          "                                write a container's table in the human-readable form\n"};
}

}  // namespace zzh::cli
