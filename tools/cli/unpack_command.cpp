// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh unpack CONTAINER PLAIN: decodes a container into its plain author number table.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "tools/cli/codec.h"
#include "tools/cli/commands.h"

namespace zzh::cli {

command add_unpack_command(CLI::App& root, const context& ctx) {
  auto lo_files = std::make_shared<codec_files>();
  auto* lo_app = root.add_subcommand("unpack", "decode a container into its plain table");
  lo_app->add_option("CONTAINER", lo_files->from)->required();
  lo_app->add_option("PLAIN", lo_files->to)->required();
  return {lo_app, [lo_files, &ctx] { return run_codec(*lo_files, false, ctx); },
          "  zzh unpack CONTAINER PLAIN    decode a container into its plain table\n"};
}

}  // namespace zzh::cli
