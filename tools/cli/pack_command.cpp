// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh pack PLAIN CONTAINER: builds a container from a plain author number table.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "tools/cli/codec.h"
#include "tools/cli/commands.h"

namespace zzh::cli {

command add_pack_command(CLI::App& root, const context& ctx) {
  auto files = std::make_shared<codec_files>();
  auto* app = root.add_subcommand("pack", "build a container from a plain table");
  app->add_option("PLAIN", files->from)->required();
  app->add_option("CONTAINER", files->to)->required();
  return {app, [files, &ctx] { return run_codec(*files, true, ctx); },
          "\nContainers:\n"
          "  zzh pack PLAIN CONTAINER      build a container from a plain table (decoy dbctrs7.txt is\n"
          "                                read from the current directory)\n"};
}

}  // namespace zzh::cli
