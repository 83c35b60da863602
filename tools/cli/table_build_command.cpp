// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table build SOURCE WINCON: checks a library's own table in the human form and packs it into a
// container, with the main numbers stored as the engine decodes them.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "data/check_author_table.h"
#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "engine/guf_get_authornumber_sub.h"
#include "tools/cli/author_table_forms.h"
#include "tools/cli/commands.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// The action registered here reads the source table, has it checked against the sub-division
// ranges and writes the container only when that check counts no problems. Both paths live in one
// shared struct, which CLI11 fills during parsing and the action reads afterwards. Every failure
// handled here ends in a message on ctx.err and status 1.
struct build_files {
  std::string source;
  std::string wincon;
};

int run_table_build(const build_files& files, const context& ctx) {
  const auto lsource = path_from_utf8(files.source);
  const auto lwincon = path_from_utf8(files.wincon);
  const auto lo_text = read_utf8_file(lsource);
  if (!lo_text) {
    ctx.err << "zzh: " << files.source << ": cannot be read\n";
    return 1;
  }
  const auto lo_ranges = subdivision_ranges();
  const checked_author_table lo_table = check_author_table(*lo_text, files.source, lo_ranges, ctx.err);
  // Only problems stop the build; a table with warnings alone is still packed, and the warnings
  // are counted in the closing summary.
  if (lo_table.problems > 0) {
    ctx.err << "zzh: " << count_text(lo_table.problems, "problem", "problems") << "; " << files.wincon
            << " was not written\n";
    return 1;
  }

  if (!write_file_bytes(lwincon, container_of(lo_table))) {
    ctx.err << "zzh: " << files.wincon << ": cannot be written\n";
    return 1;
  }
  // The summary goes to ctx.err like the error messages, so ctx.out stays empty even on success.
  ctx.err << "zzh: wrote " << files.wincon << ": "
          << count_text(static_cast<long>(lo_table.rows.size()), "row", "rows") << ", "
          << count_text(lo_table.surnames, "surname", "surnames");
  if (lo_table.warnings > 0) ctx.err << " (" << count_text(lo_table.warnings, "warning", "warnings") << ")";
  ctx.err << "\n";
  return 0;
}

}  // namespace

command add_table_build_command(CLI::App& table, const context& ctx) {
  // Shared, because the options keep references to these strings and parsing happens after this
  // function returns; the action's copy of the pointer keeps them alive. ctx is held by reference
  // and must outlive the command.
  auto lo_files = std::make_shared<build_files>();
  auto* lo_app = table.add_subcommand("build", "validate a human-readable table and pack it");
  lo_app->add_option("SOURCE", lo_files->source)->required();
  lo_app->add_option("WINCON", lo_files->wincon)->required();
  return {lo_app, [lo_files, &ctx] { return run_table_build(*lo_files, ctx); },
          "  zzh table build SOURCE WINCON validate a human-readable table and pack it\n"};
}

}  // namespace zzh::cli
