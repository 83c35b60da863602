// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "cli/tables.h"

#include "cli/command_line.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "util/text_utils.h"

namespace zzh::cli {

// Shared by the lookup and by the message for a missing container, so the folders that message
// lists are the ones searched.
std::vector<std::filesystem::path> data_search_folders(const context& ctx) {
  return data_folders(ctx.program_folder, ctx.env);
}

data_files find_data_files(const std::string& data_dir, const context& ctx) {
  if (!data_dir.empty()) return data_files::in(path_from_utf8(data_dir));
  return data_files::found_in(data_search_folders(ctx));
}

void add_data_option(CLI::App& app, std::string& data_dir) {
  add_option(app, "--data", data_dir, "read wincon.dll and chinaword.txt from this folder only");
}

std::shared_ptr<const loaded_tables> open_tables(const std::string& data_dir, const context& ctx) {
  const auto files = find_data_files(data_dir, ctx);
  std::ostream& err = ctx.err;
  // Captures data_dir, files, ctx and err by reference, so it must not outlive this call.
  const auto print = [&](const startup_message& message) {
    err << "zzh: ";
    switch (message.what) {
      case startup_message::kind::missing_container:
        err << u16_to_utf8(message.text);
        // Without --data several folders were tried, so all are listed; with it, the one path that
        // was expected says enough.
        if (data_dir.empty())
          err << " (looked in " << describe_folders(data_search_folders(ctx)) << ")";
        else
          err << " (" << utf8_of_path(files.container) << ")";
        break;
      case startup_message::kind::warning:
        err << u16_to_utf8(message.title) << ": " << u16_to_utf8(message.text);
        break;
      case startup_message::kind::empty_table:
        err << u16_to_utf8(message.text);
        break;
    }
    err << '\n';
  };
  load_result loaded = load_tables(files, print);
  // usable() alone decides whether to go on, not whether a message was printed.
  if (!loaded.usable()) return nullptr;
  // Said before any name, so that a library's faulty file is not taken for one in use.
  const std::string not_used = usual_readings_not_used_text(*loaded.tables);
  if (!not_used.empty()) err << "zzh: " << not_used << '\n';
  // A member of a local is not moved implicitly, hence std::move. It comes last because the text
  // above still reads *loaded.tables.
  return std::move(loaded.tables);
}

}  // namespace zzh::cli
