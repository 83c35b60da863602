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
#include "records/formats/sheet_file.h"
#include "records/commands/sheet_numbering.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output_checks.h"
#include "cli/reading_options.h"
#include "cli/tables.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// Numbers one spreadsheet file from the command line: add_sheet_command binds the arguments to
// this struct, and run_sheet then takes it through reading, numbering and writing. The sheet_file
// that read_sheet fills is changed in place by number_sheet and turned back into bytes by
// sheet_bytes, so format and encoding found on reading also decide the output. The output file is
// touched only after all these steps have succeeded. Usage errors return 2, failures of data or
// files 1.
struct sheet_command_options {
  std::string data_dir;
  std::string in, out;
  std::string sheet_name;
  sheet_options numbering;
  std::string encoding;
  reading_options readings;
};

// Reads the sheet file, or says why it cannot on ctx.err.
bool read_sheet(const sheet_command_options& given, std::string_view bytes, sheet_file& file,
                const context& ctx) {
  std::string error;
  // An empty encoding stands for no --encoding and leaves the choice to the reader; a given one is
  // passed on in the form marc_encoding_name returns.
  switch (read_sheet_file(bytes, given.sheet_name, given.encoding.empty() ? "" : marc_encoding_name(given.encoding),
                          file, error)) {
    case sheet_fault::none:
      break;
    case sheet_fault::no_such_sheet:
      ctx.err << "zzh: sheet: " << given.in << " has no sheet \"" << given.sheet_name << "\"\n";
      return false;
    case sheet_fault::bad_sheet:
      ctx.err << "zzh: sheet: " << given.in << ": " << error << "; " << given.out << " was not written\n";
      return false;
    case sheet_fault::not_text:
      // The advice to try gb18030 is added only when the text was being read as UTF-8; after a
      // failed read as GB18030 it would be no help.
      ctx.err << "zzh: sheet: " << given.in << ": " << error
              << (file.encoding == "utf-8" ? " (a CSV saved by a Chinese Excel is read with --encoding gb18030)" : "")
              << '\n';
      return false;
    case sheet_fault::not_workbook:
    case sheet_fault::not_csv:
      ctx.err << "zzh: sheet: " << given.in << ": " << error << '\n';
      return false;
  }
  if (file.gb18030_guessed)
    ctx.err << "zzh: sheet: " << given.in
            << " is not valid UTF-8 but reads as GB18030 throughout: read as GB18030, and written "
               "as GB18030 (--encoding utf-8 refuses it instead)\n";
  return true;
}

// The numbered sheet's bytes: the workbook with its changed cells, or the CSV in its own encoding.
bool sheet_bytes(const sheet_file& file, std::string& bytes, std::string& error) {
  // A workbook is rebuilt from file.book with the changed table, so the CSV layout and encoding
  // below do not apply to it.
  if (file.xlsx) return write_xlsx_sheet(file.book, file.chosen, file.table, bytes, error);
  const std::string text = write_csv(file.table, file.layout);
  // Excel opens a UTF-8 CSV right only with the byte-order mark.
  if (file.encoding == "utf-8") {
    bytes = std::string(utf8_byte_order_mark) + text;
    return true;
  }
  // The CSV text is UTF-8 up to here, and every encoding other than utf-8 is written as GB18030; a
  // failed conversion returns false with error set.
  return convert_encoding(text, "UTF-8", "GB18030", bytes, error);
}

int run_sheet(const sheet_command_options& given, const context& ctx) {
  // Runs before any file is read, and compares OUT with the sheet, the readings file and the data
  // files, so that a run cannot overwrite something it reads from.
  if (!output_is_not_an_input("sheet: ", given.out,
                              with_data_files({given.in, given.readings.file}, given.data_dir, ctx), ctx))
    return 2;
  reading_hints hints;
  if (!load_reading_hints(given.readings, hints, ctx)) return 2;
  // An unknown encoding name comes back empty. It has to be refused here, since read_sheet would
  // pass that empty name on as if no --encoding had been given.
  if (!given.encoding.empty() && marc_encoding_name(given.encoding).empty()) {
    ctx.err << "zzh: sheet: --encoding takes utf-8 or gb18030\n";
    return 2;
  }
  const auto input = read_file_bytes(path_from_utf8(given.in));
  if (!input) {
    ctx.err << "zzh: sheet: cannot read " << given.in << '\n';
    return 1;
  }
  sheet_file file;
  if (!read_sheet(given, *input, file, ctx)) return 1;
  auto tables = open_tables(given.data_dir, ctx);
  if (!tables) return 1;
  // Without hints the numbering gets a null pointer, not an empty set.
  const reading_hints* hints_in_use = hints.empty() ? nullptr : &hints;
  // The session takes over the tables, so the local pointer must not be used after this.
  session session(std::move(tables));
  batch_report names(name_messages(ctx));
  const report_sink items = item_messages(ctx);
  progress_bar bar(ctx.err, ctx.err_is_terminal);
  const sheet_run run =
      number_sheet(file.table, given.numbering, session, hints_in_use, items, names,
                   [&bar](std::size_t done, std::size_t total) { bar.update(done, total); });
  // The bar is cleared before the failure message or the summary, which would otherwise start on
  // the bar's line.
  bar.finish();
  if (run.failed) {
    ctx.err << "zzh: sheet: " << given.in << ": " << run.error << "; " << given.out << " was not written\n";
    return 1;
  }
  std::string bytes, error;
  // The whole output is built in memory first, so a sheet that cannot be converted fails before
  // OUT is opened.
  if (!sheet_bytes(file, bytes, error)) {
    ctx.err << "zzh: sheet: " << error << "; " << given.out << " was not written\n";
    return 1;
  }
  if (!write_output_file(path_from_utf8(given.out), bytes, ctx)) return 1;
  ctx.err << "zzh: " << sheet_summary(run.counts) << '\n';
  return 0;
}

}  // namespace

command add_sheet_command(CLI::App& root, const context& ctx) {
  // The parser fills these fields after this function has returned, so they live on the heap and
  // the run callback shares their ownership. ctx is captured by reference and must outlive the
  // returned command.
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
  // The range starts at 1, so a 0 is refused on the command line; leaving the option out keeps the
  // default of the numbering options.
  add_option(*app, "--jobs", options->numbering.jobs, "threads that number the names (default: one per core)")
      .check_range(std::size_t{1}, max_batch_jobs);
  return {app, [options, &ctx] { return run_sheet(*options, ctx); }, sheet_program_command.usage};
}

}  // namespace zzh::cli
