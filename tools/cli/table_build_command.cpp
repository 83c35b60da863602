// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table build SOURCE WINCON: checks a library's own table in the human form and packs it.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "tools/cli/commands.h"
#include "tools/cli/table_io.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

struct build_files {
  std::string source;
  std::string wincon;
};

}  // namespace

command add_table_build_command(CLI::App& table, const context& ctx) {
  auto lo_files = std::make_shared<build_files>();
  auto* lo_app = table.add_subcommand("build", "validate a human-readable table and pack it");
  lo_app->add_option("SOURCE", lo_files->source)->required();
  lo_app->add_option("WINCON", lo_files->wincon)->required();
  const auto lo_run = [lo_files, &ctx] {
    return table_build(path_from_utf8(lo_files->source), path_from_utf8(lo_files->wincon), ctx.err) ? 0 : 1;
  };
  return {lo_app, lo_run, "  zzh table build SOURCE WINCON validate a human-readable table and pack it\n"};
}

}  // namespace zzh::cli
