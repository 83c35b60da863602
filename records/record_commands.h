// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The commands of zzh-records, one file each, in the shape of zzh's own (tools/cli/commands.h).
#pragma once

#include "tools/cli/commands.h"

namespace zzh::cli {

/// zzh marc [OPTIONS] IN OUT, zzh marc --check IN
command add_marc_command(CLI::App& root, const context& ctx);
/// zzh sheet [OPTIONS] IN OUT
command add_sheet_command(CLI::App& root, const context& ctx);

}  // namespace zzh::cli
