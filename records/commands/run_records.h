// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The command line of zzh-records, the program that zzh marc and zzh sheet run (so that zzh itself
// links no record library), as one function that tests run in-process on string streams.
#pragma once

#include <string>
#include <vector>

#include "cli/commands.h"

namespace zzh::cli {

/// Runs zzh-records with args (without the program name; zzh's own arguments, the command's word
/// first: marc ... or sheet ...) on the streams of ctx and returns the exit status: 0 ok, 1 the
/// data could not be loaded or a step failed, 2 usage error (also when no command is named).
int run_records(const std::vector<std::string>& args, const context& ctx);

}  // namespace zzh::cli
