// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/tables.h"

#include <CLI/CLI.hpp>
#include <system_error>

#include "util/text_utils.h"

namespace zzh::cli {

// Commands get their tables here: one function binds the folder option to the caller's string, the
// other loads from that folder, and so must be called after parsing. Messages raised while loading
// are printed to ctx.err, and a null result tells the caller that there is nothing to work with.
void add_data_option(CLI::App& app, std::string& data_dir) {
  app.add_option("--data", data_dir, "folder holding wincon.dll and chinaword.txt");
}

std::shared_ptr<const loaded_tables> open_tables(const std::string& data_dir, const context& ctx) {
  // Without a folder given, the tables are taken from the program's own folder.
  const auto ldir = data_dir.empty() ? ctx.program_folder : path_from_utf8(data_dir);
  const auto lo_files = data_files::in(ldir);
  std::ostream& err = ctx.err;
  const auto lo_print = [&](const startup_message& ao_message) {
    err << "zzh: ";
    switch (ao_message.what) {
      case startup_message::kind::missing_container:
        err << u16_to_utf8(ao_message.text) << " (" << utf8_of_path(lo_files.container) << ")";
        break;
      case startup_message::kind::warning:
        err << u16_to_utf8(ao_message.title) << ": " << u16_to_utf8(ao_message.text);
        break;
      case startup_message::kind::empty_table:
        err << u16_to_utf8(ao_message.text);
        break;
    }
    err << '\n';
  };
  load_result lo_loaded = load_tables(lo_files, lo_print);
  if (lo_loaded.no_temporary_file) {
    // The error_code overload keeps a failed lookup of the temporary folder from throwing while
    // this message is built.
    std::error_code ec;
    err << "zzh: cannot create a temporary file in " << utf8_of_path(std::filesystem::temp_directory_path(ec))
        << "\n";
    return nullptr;
  }
  if (!lo_loaded.usable()) return nullptr;
  // A member of a local is not moved implicitly on return, hence the explicit move.
  return std::move(lo_loaded.tables);
}

}  // namespace zzh::cli
