// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh info: the version, the data files in use (full path and size, or missing), whether the author
// number table is the shipped one, the usual readings of polyphonic surnames, and the folders the
// files are looked up in.

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "cli/command_line.h"
#include "engine/table_loading.h"
#include "zzh/zzh_commands.h"
#include "cli/tables.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

constexpr const char* usage = R"(
Data files:
  zzh info [--data DIR]          the version, the data files in use and where they are looked up
  Without --data, each of wincon.dll, chinaword.txt and usual_readings.txt (and the desktop
  program's guide) is taken from the first of these folders that holds it: the folder of the
  program; the user's data folder $XDG_DATA_HOME/zzh (default ~/.local/share/zzh), where "zzh table
  install" puts a library's own table; each folder of $XDG_DATA_DIRS with /zzh (default
  /usr/local/share/zzh, /usr/share/zzh); ../share/zzh beside the program. With --data DIR, only DIR
  is read. usual_readings.txt (SURNAME=READING lines, as --readings takes them) gives the reading
  that the chooser preselects and that a batch takes for a polyphonic surname without a hint; a
  library may put its own in the user's data folder. Without it, the first reading is taken.
)";

std::string rows(long count) { return count_text(count, "row", "rows"); }

// One file's line: its full path and size, or that no folder holds it.
bool describe(std::ostream& out, const char* label, const std::filesystem::path& file) {
  std::error_code ec;
  out << label;
  if (!std::filesystem::is_regular_file(file, ec)) {
    out << "missing (" << utf8_of_path(file.filename()) << " is in none of the folders below)\n";
    return false;
  }
  const auto full_path = std::filesystem::absolute(file, ec).lexically_normal();
  const auto size = std::filesystem::file_size(file, ec);
  out << utf8_of_path(full_path) << " (" << count_text(ec ? 0 : static_cast<long>(size), "byte", "bytes")
      << ")\n";
  return true;
}

int run_info(const std::string& data_dir, const context& ctx) {
  const auto files = find_data_files(data_dir, ctx);
  ctx.out << "zzh " << ZZH_VERSION << "\n";
  bool ok = describe(ctx.out, "container:  ", files.container);
  ok = describe(ctx.out, "dictionary: ", files.dictionary) && ok;
  if (ok) {
    // Loading tells whether the files can number names at all, and which table it is.
    const auto loaded = load_tables(files, nullptr);
    if (loaded.usable()) {
      const auto& tables = *loaded.tables;
      ctx.out << "table:      "
              << (tables.source().shipped_table() ? "the shipped open table" : "a table of its own (not the shipped one)")
              << ", " << rows(tables.author_rows()) << "; dictionary " << rows(tables.dictionary_rows())
              << "\n";
      // The usual readings are optional: without them a polyphonic surname takes its first reading.
      ctx.out << "readings:   ";
      if (!tables.usual_readings_problem().empty()) {
        ctx.out << "not used: " << tables.usual_readings_problem() << "\n";
        ok = false;
      } else if (!tables.source().usual_readings.present) {
        ctx.out << "none (usual_readings.txt is in none of the folders; polyphonic surnames take their first reading)\n";
      } else {
        ctx.out << utf8_of_path(std::filesystem::absolute(files.usual_readings).lexically_normal()) << " ("
                << count_text(static_cast<long>(tables.usual_readings().size()), "usual reading", "usual readings")
                << ")\n";
      }
    } else {
      ctx.out << "table:      cannot be used (zzh names the problem when it numbers a name)\n";
      ok = false;
    }
  }
  if (data_dir.empty()) {
    ctx.out << "looked up in, in this order:\n";
    for (const auto& folder : data_search_folders(ctx)) ctx.out << "  " << utf8_of_path(folder) << "\n";
  } else {
    ctx.out << "looked up in: " << data_dir << " (--data) only\n";
  }
  return ok ? 0 : 1;
}

}  // namespace

command add_info_command(CLI::App& root, const context& ctx) {
  auto data_dir = std::make_shared<std::string>();
  auto* app = &add_command(root, "info", "the version and the data files in use");
  add_data_option(*app, *data_dir);
  return {app, [data_dir, &ctx] { return run_info(*data_dir, ctx); }, usage};
}

}  // namespace zzh::cli
