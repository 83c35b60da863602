// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh sheet IN OUT: numbers the rows of a spreadsheet, CSV (UTF-8 or GB18030) or XLSX.

#include <filesystem>
#include <memory>
#include <string>

#include "data/file_io.h"
#include "engine/batch_runner.h"
#include "records/formats/marc_reader.h"
#include "records/commands/output_file.h"
#include "records/commands/progress_bar.h"
#include "records/commands/record_commands.h"
#include "cli/program_command_list.h"
#include "records/formats/sheet.h"
#include "records/commands/sheet_numbering.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/reading_options.h"
#include "cli/tables.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

struct sheet_command_options {
  std::string data_dir;
  std::string in, out;
  std::string sheet_name;
  sheet_options numbering;
  std::string encoding;
  reading_options readings;
};

bool is_xlsx(std::string_view bytes) { return bytes.starts_with("PK\x03\x04"); }

int run_sheet(const sheet_command_options& given, const context& ctx) {
  reading_hints hints;
  if (!load_reading_hints(given.readings, hints, ctx)) return 2;
  std::string encoding = given.encoding.empty() ? "utf-8" : marc_encoding_name(given.encoding);
  if (encoding.empty()) {
    ctx.err << "zzh: sheet: --encoding takes utf-8 or gb18030\n";
    return 2;
  }
  const auto input = read_file_bytes(path_from_utf8(given.in));
  if (!input) {
    ctx.err << "zzh: sheet: cannot read " << given.in << '\n';
    return 1;
  }
  const bool xlsx = is_xlsx(*input);
  sheet table;
  xlsx_book book;
  csv_layout layout;
  std::string error;
  std::size_t chosen = 0;
  if (xlsx) {
    if (!open_xlsx(*input, book, error)) {
      ctx.err << "zzh: sheet: " << given.in << ": " << error << '\n';
      return 1;
    }
    const auto found = find_xlsx_sheet(book, given.sheet_name);
    if (!found) {
      ctx.err << "zzh: sheet: " << given.in << " has no sheet \"" << given.sheet_name << "\"\n";
      return 1;
    }
    chosen = *found;
    if (!read_xlsx_sheet(book, chosen, table, error)) {
      ctx.err << "zzh: sheet: " << given.in << ": " << error << "; " << given.out << " was not written\n";
      return 1;
    }
  } else {
    std::string utf8;
    // GB18030 (and its subset GBK) has no byte-order mark. Without --encoding the whole file is
    // checked before any row is numbered: UTF-8, else GB18030 when every byte of it reads as such
    // (what a Chinese Excel saves as "CSV"), else it is refused rather than numbered as garbage.
    if (!convert_encoding(*input, encoding == "utf-8" ? "UTF-8" : "GB18030", "UTF-8", utf8, error)) {
      std::string ignored;
      if (given.encoding.empty() && convert_encoding(*input, "GB18030", "UTF-8", utf8, ignored)) {
        encoding = "gb18030";
        ctx.err << "zzh: sheet: " << given.in
                << " is not valid UTF-8 but reads as GB18030 throughout: read as GB18030, and written "
                   "as GB18030 (--encoding utf-8 refuses it instead)\n";
      } else {
        ctx.err << "zzh: sheet: " << given.in << ": " << error
                << (encoding == "utf-8" ? " (a CSV saved by a Chinese Excel is read with --encoding gb18030)"
                                        : "")
                << '\n';
        return 1;
      }
    }
    if (!parse_csv(utf8, table, layout, error)) {
      ctx.err << "zzh: sheet: " << given.in << ": " << error << '\n';
      return 1;
    }
  }
  auto tables = open_tables(given.data_dir, ctx);
  if (!tables) return 1;
  const reading_hints* hints_in_use = hints.empty() ? nullptr : &hints;
  session session(std::move(tables));
  batch_report names(name_messages(ctx));
  const report_sink items = item_messages(ctx);
  progress_bar bar(ctx.err, ctx.err_is_terminal);
  const sheet_run run =
      number_sheet(table, given.numbering, session, hints_in_use, items, names,
                   [&bar](std::size_t done, std::size_t total) { bar.update(done, total); });
  bar.finish();
  if (run.failed) {
    ctx.err << "zzh: sheet: " << given.in << ": " << run.error << "; " << given.out << " was not written\n";
    return 1;
  }
  const auto out = path_from_utf8(given.out);
  if (xlsx) {
    std::string bytes;
    if (!write_xlsx_sheet(book, chosen, table, bytes, error)) {
      ctx.err << "zzh: sheet: " << error << "; " << given.out << " was not written\n";
      return 1;
    }
    if (!write_output_file(out, bytes, ctx)) return 1;
  } else {
    std::string text = write_csv(table, layout);
    std::string bytes;
    if (encoding == "utf-8") {
      // Excel opens a UTF-8 CSV right only with the byte-order mark.
      bytes = "\xEF\xBB\xBF" + text;
    } else if (!convert_encoding(text, "UTF-8", "GB18030", bytes, error)) {
      ctx.err << "zzh: sheet: " << error << "; " << given.out << " was not written\n";
      return 1;
    }
    if (!write_output_file(out, bytes, ctx)) return 1;
  }
  ctx.err << "zzh: " << sheet_summary(run.counts) << '\n';
  return 0;
}

}  // namespace

command add_sheet_command(CLI::App& root, const context& ctx) {
  auto options = std::make_shared<sheet_command_options>();
  auto* app = &add_command(root, "sheet", sheet_program_command.description);
  add_data_option(*app, options->data_dir);
  add_option(*app, "IN", options->in, "the sheet to number").required();
  add_option(*app, "OUT", options->out, "where the numbered sheet goes").required();
  add_option(*app, "--sheet", options->sheet_name, "XLSX: the sheet to number (default: the first)");
  add_option(*app, "--column", options->numbering.column, "the name column: header text or number");
  add_option(*app, "--statement-column", options->numbering.statement_column,
             "a column of statements of responsibility (张三主编, (明)吴承恩著；李卓吾评): the first author's "
             "heading is numbered when the name column gives no name");
  add_option(*app, "--pinyin-column", options->numbering.pinyin_column, "a column holding the name's pinyin");
  add_option(*app, "--into", options->numbering.into,
             "the number column: header text or number (default 著者号)");
  add_flag(*app, "--overwrite", options->numbering.overwrite,
           "replace a number already in the number column");
  add_option(*app, "--encoding", options->encoding,
             "CSV: utf-8 or gb18030 (default: UTF-8, or GB18030 when the whole file reads as such)");
  add_reading_options(*app, options->readings);
  add_option(*app, "--jobs", options->numbering.jobs, "threads that number the names (default: one per core)")
      .check_range(std::size_t{1}, max_batch_jobs);
  return {app, [options, &ctx] { return run_sheet(*options, ctx); }, sheet_program_command.usage};
}

}  // namespace zzh::cli
