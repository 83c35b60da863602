// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "cli/reading_options.h"

#include "cli/command_line.h"
#include "util/text_utils.h"

namespace zzh::cli {

void add_reading_options(CLI::App& app, reading_options& options) {
  add_option(app, "--reading", options.pairs,
             "the reading of a polyphonic surname for every name of the batch, e.g. 翟=zhai2 (repeatable)")
      .one_value_each_time();
  add_option(app, "--readings", options.file, "a file of SURNAME=READING lines, one per surname");
}

// Run this after parsing, which fills options. On false, hints keeps what was added before the
// failure: with a good first pair and a malformed second, the first stays in, so a caller must not
// number with them.
bool load_reading_hints(const reading_options& options, reading_hints& hints, const context& ctx) {
  std::string error;
  // An empty name means --readings was not given, so no file is opened.
  if (!options.file.empty() && !hints.add_file(path_from_utf8(options.file), error)) {
    ctx.err << "zzh: --readings: " << error << '\n';
    return false;
  }
  for (const auto& pair : options.pairs) {
    if (!hints.add(pair, error)) {
      ctx.err << "zzh: --reading: " << error << '\n';
      return false;
    }
  }
  return true;
}

}  // namespace zzh::cli
