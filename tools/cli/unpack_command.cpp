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
  auto files = std::make_shared<codec_files>();
  auto* app = root.add_subcommand("unpack", "decode a container into its plain table");
  app->add_option("CONTAINER", files->from)->required();
  app->add_option("PLAIN", files->to)->required();
  return {app, [files, &ctx] { return run_codec(*files, false, ctx); },
          "  zzh unpack CONTAINER PLAIN    decode a container into its plain table\n"};
}

}  // namespace zzh::cli
