// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table build SOURCE WINCON: checks a library's own table in the human form and packs it into a
// container, with the main numbers stored as the engine decodes them.

#include <memory>
#include <string>

#include "data/decode_container.h"
#include "data/file_io.h"
#include "engine/check_author_table.h"
#include "engine/pack_author_table.h"
#include "cli/command_line.h"
#include "cli/output_checks.h"
#include "zzh/zzh_commands.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

struct build_files {
  std::string source;
  std::string container;  // the container file (WINCON on the command line)
};

int run_table_build(const build_files& files, const context& ctx) {
  if (!output_is_not_an_input("", files.container, {files.source}, ctx)) return 2;
  const auto source_file = path_from_utf8(files.source);
  const auto container_file = path_from_utf8(files.container);
  const auto text = read_utf8_file(source_file);
  if (!text) {
    ctx.err << "zzh: " << files.source << ": cannot be read\n";
    return 1;
  }
  const checked_author_table table = check_author_table(*text, files.source, ctx.err);
  if (table.problems > 0) {
    ctx.err << "zzh: " << count_text(table.problems, "problem", "problems") << "; " << files.container
            << " was not written\n";
    return 1;
  }

  if (!write_file_bytes(container_file, pack_author_table(table))) {
    ctx.err << "zzh: " << files.container << ": cannot be written\n";
    return 1;
  }
  ctx.err << "zzh: wrote " << files.container << ": "
          << count_text(static_cast<long>(table.rows.size()), "row", "rows") << ", "
          << count_text(table.surnames, "surname", "surnames");
  if (table.warnings > 0) ctx.err << " (" << count_text(table.warnings, "warning", "warnings") << ")";
  ctx.err << "\n";
  return 0;
}

}  // namespace

command add_table_build_command(CLI::App& table, const context& ctx) {
  auto files = std::make_shared<build_files>();
  auto* app = &add_command(table, "build", "validate a human-readable table and pack it");
  add_option(*app, "SOURCE", files->source).required();
  add_option(*app, "WINCON", files->container).required();
  return {app, [files, &ctx] { return run_table_build(*files, ctx); },
          "  zzh table build SOURCE WINCON validate a human-readable table and pack it\n"};
}

}  // namespace zzh::cli
