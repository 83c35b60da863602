// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh pack PLAIN CONTAINER: builds a container from a plain author number table.

#include <memory>
#include <string>

#include "zzh/codec.h"
#include "cli/command_line.h"
#include "zzh/zzh_commands.h"

namespace zzh::cli {

command add_pack_command(CLI::App& root, const context& ctx) {
  auto files = std::make_shared<codec_files>();
  auto* app = &add_command(root, "pack", "build a container from a plain table");
  add_option(*app, "PLAIN", files->from).required();
  add_option(*app, "CONTAINER", files->to).required();
  return {app, [files, &ctx] { return run_codec(*files, true, ctx); },
          "\nContainers:\n"
          "  zzh pack PLAIN CONTAINER      build a container from a plain table (decoy dbctrs7.txt is\n"
          "                                read from the current directory)\n"};
}

}  // namespace zzh::cli
