// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh unpack CONTAINER PLAIN: decodes a container into its plain author number table.

#include <memory>
#include <string>

#include "zzh/codec.h"
#include "cli/command_line.h"
#include "zzh/zzh_commands.h"

namespace zzh::cli {

command add_unpack_command(CLI::App& root, const context& ctx) {
  auto files = std::make_shared<codec_files>();
  auto* app = &add_command(root, "unpack", "decode a container into its plain table");
  add_option(*app, "CONTAINER", files->from).required();
  add_option(*app, "PLAIN", files->to).required();
  return {app, [files, &ctx] { return run_codec(*files, false, ctx); },
          "  zzh unpack CONTAINER PLAIN    decode a container into its plain table\n"};
}

}  // namespace zzh::cli
