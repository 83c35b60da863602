// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The reading hints every batch command takes: --reading 翟=zhai2 (repeatable) and --readings FILE
// (one pair per line), gathered into one zzh::reading_hints.
#pragma once

#include <string>
#include <vector>

#include "engine/reading_hints.h"
#include "cli/commands.h"

namespace zzh::cli {

struct reading_options {
  std::vector<std::string> pairs;
  std::string file;
};

/// Adds --reading SURNAME=READING and --readings FILE to app.
void add_reading_options(CLI::App& app, reading_options& options);

/// The hints of options (the file's first, then each --reading). False, with the reason on ctx.err,
/// when a pair is malformed or the file cannot be read: the command then exits 2.
bool load_reading_hints(const reading_options& options, reading_hints& hints, const context& ctx);

}  // namespace zzh::cli
