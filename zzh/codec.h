// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What zzh pack and zzh unpack share: the container codec run on two files.
#pragma once

#include <string>

#include "cli/commands.h"

namespace zzh::cli {

struct codec_files {
  std::string from;
  std::string to;
};

/// Encodes (pack) or decodes (unpack) files.from into files.to with the container codec; the
/// codec's warnings and a failure go to ctx.err. Returns the exit status (0 or 1).
int run_codec(const codec_files& files, bool encode, const context& ctx);

}  // namespace zzh::cli
