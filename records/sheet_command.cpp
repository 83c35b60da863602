// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh sheet IN OUT: numbers the rows of a spreadsheet, CSV (UTF-8 or GB18030) or XLSX.

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "data/file_io.h"
#include "records/marc_reader.h"
#include "records/output_file.h"
#include "records/progress_bar.h"
#include "records/record_answers.h"
#include "records/sheet.h"
#include "records/sheet_numbering.h"
#include "tools/cli/commands.h"
#include "tools/cli/parallel_batch.h"
#include "tools/cli/reading_options.h"
#include "tools/cli/tables.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// Carries one spreadsheet from IN to OUT: read, number, write back. add_sheet_command binds the
// options to a struct that run_sheet receives when the command runs. The first bytes of IN choose
// between XLSX and CSV, and OUT gets the same format; in between, both are held as sheets of
// cells. OUT is not touched until numbering has succeeded. The result is 2 when the hints or the
// encoding option are not accepted, 1 when reading, numbering or writing fails, and 0 otherwise.
constexpr const char* usage = R"(
Sheets:
  zzh sheet [OPTIONS] IN OUT    numbers the rows of a CSV or XLSX sheet into OUT (same format)
  The first row is the header. --column 著者 (header text or number; default: the column headed
  著者, 作者, 责任者, author or name) holds the name, --pinyin-column its pinyin (a reading hint),
  --into 著者号 (default) the number: filled, or added after the last column; a cell that holds
  a value is kept unless --overwrite. XLSX: the first sheet, or --sheet NAME; every sheet is
  written back. CSV: UTF-8 with or without a byte-order mark, or --encoding gb18030 (what a
  Chinese Excel saves as CSV); written as UTF-8 with a byte-order mark, or in --encoding.
)";

struct sheet_command_options {
  std::string data_dir;
  std::string in, out;
  std::string sheet_name;
  // The column options are stored straight into this member, which is handed on to the numbering
  // as it is.
  sheet_options numbering;
  std::string encoding;
  reading_options readings;
  std::size_t jobs = 0;  // 0: one per core
};

// These four bytes open a ZIP file, the container of XLSX. The file's name plays no part, and a
// ZIP that is no workbook is left for read_xlsx to refuse.
bool is_xlsx(std::string_view as_bytes) { return as_bytes.starts_with("PK\x03\x04"); }

int run_sheet(const sheet_command_options& ao, const context& ctx) {
  reading_hints lo_hints;
  if (!load_reading_hints(ao.readings, lo_hints, ctx)) return 2;
  const std::string ls_encoding = ao.encoding.empty() ? "utf-8" : marc_encoding_name(ao.encoding);
  if (ls_encoding.empty()) {
    ctx.err << "zzh: sheet: --encoding takes utf-8 or gb18030\n";
    return 2;
  }
  const auto lo_input = read_file_bytes(path_from_utf8(ao.in));
  if (!lo_input) {
    ctx.err << "zzh: sheet: cannot read " << ao.in << '\n';
    return 1;
  }
  const bool lb_xlsx = is_xlsx(*lo_input);
  // CSV fills the one sheet made here, and li_chosen stays 0 for it, so --sheet has an effect only
  // on a workbook.
  std::vector<sheet> lo_sheets(1);
  csv_layout lo_layout;
  std::string ls_error;
  std::size_t li_chosen = 0;
  if (lb_xlsx) {
    if (!read_xlsx(*lo_input, lo_sheets, ls_error)) {
      ctx.err << "zzh: sheet: " << ao.in << ": " << ls_error << '\n';
      return 1;
    }
    // The names are compared exactly, and the first match wins; an index equal to the number of
    // sheets means none matched.
    if (!ao.sheet_name.empty()) {
      while (li_chosen < lo_sheets.size() && lo_sheets[li_chosen].name != ao.sheet_name) ++li_chosen;
      if (li_chosen == lo_sheets.size()) {
        ctx.err << "zzh: sheet: " << ao.in << " has no sheet \"" << ao.sheet_name << "\"\n";
        return 1;
      }
    }
  } else {
    std::string ls_utf8;
    // GB18030 (and its subset GBK) has no byte-order mark; UTF-8 is checked so that a GB18030 file
    // read without --encoding is refused rather than numbered as garbage.
    if (!convert_encoding(*lo_input, ls_encoding == "utf-8" ? "UTF-8" : "GB18030", "UTF-8", ls_utf8,
                          ls_error)) {
      ctx.err << "zzh: sheet: " << ao.in << ": " << ls_error
              << (ls_encoding == "utf-8" ? " (a CSV saved by a Chinese Excel is read with --encoding gb18030)"
                                         : "")
              << '\n';
      return 1;
    }
    if (!parse_csv(ls_utf8, lo_sheets[0], lo_layout, ls_error)) {
      ctx.err << "zzh: sheet: " << ao.in << ": " << ls_error << '\n';
      return 1;
    }
  }
  // The tables are opened only after IN has been read and parsed, so a bad input is reported
  // without loading them.
  auto lo_tables = open_tables(ao.data_dir, ctx);
  if (!lo_tables) return 1;
  const reading_hints* lp_hints = lo_hints.empty() ? nullptr : &lo_hints;
  // --jobs N: the rows' names numbered ahead on N threads; the run itself (every cell and message,
  // in row order) only takes their answers.
  std::optional<name_answers> lo_answers;
  const std::size_t ll_jobs = jobs_or_cores(ao.jobs);
  if (ll_jobs > 1)
    lo_answers = number_names_in_parallel(sheet_names(lo_sheets[li_chosen], ao.numbering), lo_tables,
                                          lp_hints, ll_jobs);
  // The tables are moved into the session here, so any other use of lo_tables has to come before
  // this line.
  session lo_session(std::move(lo_tables));
  batch_report lo_names([&err = ctx.err](const std::u16string& as_message) {
    err << "zzh: " << u16_to_utf8(as_message) << '\n';
  });
  progress_bar lo_bar(ctx.err, ctx.err_is_terminal);
  const sheet_run lo_run = number_sheet(
      lo_sheets[li_chosen], ao.numbering, lo_session, lp_hints, ctx.err, lo_names,
      [&lo_bar](std::size_t li_done, std::size_t li_total) { lo_bar.update(li_done, li_total); },
      lo_answers ? &*lo_answers : nullptr);
  // Wipes the bar before the next message; left to the destructor, that would happen only after
  // the summary had been printed on the same stream.
  lo_bar.finish();
  if (lo_run.failed) {
    ctx.err << "zzh: sheet: " << ao.in << ": " << lo_run.error << "; " << ao.out << " was not written\n";
    return 1;
  }
  const auto lo_out = path_from_utf8(ao.out);
  if (lb_xlsx) {
    // libxlsxwriter writes to a file name: the new file beside OUT that takes its name when complete.
    bool workbook_failed = false;
    const file_write written = write_file_with(lo_out, [&](const std::filesystem::path& new_file) {
      workbook_failed = !write_xlsx(new_file, lo_sheets, ls_error);
      return !workbook_failed;
    });
    if (workbook_failed) {
      ctx.err << "zzh: sheet: " << ls_error << "; " << ao.out << " was not written\n";
      return 1;
    }
    if (!written) {
      ctx.err << "zzh: sheet: cannot write " << ao.out << '\n';
      return 1;
    }
  } else {
    // lo_layout, filled when the CSV was parsed, goes back to the writer along with the cells.
    std::string ls_text = write_csv(lo_sheets[0], lo_layout);
    std::string ls_bytes;
    if (ls_encoding == "utf-8" || ao.encoding.empty()) {
      // Excel opens a UTF-8 CSV right only with the byte-order mark.
      ls_bytes = "\xEF\xBB\xBF" + ls_text;
    } else if (!convert_encoding(ls_text, "UTF-8", "GB18030", ls_bytes, ls_error)) {
      ctx.err << "zzh: sheet: " << ls_error << "; " << ao.out << " was not written\n";
      return 1;
    }
    // No message is added here because write_output_file prints its own.
    if (!write_output_file(lo_out, ls_bytes, ctx)) return 1;
  }
  // The summary goes to the error stream like the other messages. Rows left without a number show
  // in its counts but do not change the result 0.
  ctx.err << "zzh: " << sheet_summary(lo_run.counts) << '\n';
  return 0;
}

}  // namespace

command add_sheet_command(CLI::App& root, const context& ctx) {
  // CLI11 keeps references to these fields and fills them while parsing, after this function has
  // returned. The shared pointer captured by the returned callback keeps them alive until the
  // command has run; ctx is captured by reference and must live as long.
  auto lo = std::make_shared<sheet_command_options>();
  auto* app = root.add_subcommand("sheet", "number the rows of a spreadsheet (CSV or XLSX)");
  add_data_option(*app, lo->data_dir);
  app->add_option("IN", lo->in, "the sheet to number")->required();
  app->add_option("OUT", lo->out, "where the numbered sheet goes")->required();
  app->add_option("--sheet", lo->sheet_name, "XLSX: the sheet to number (default: the first)");
  app->add_option("--column", lo->numbering.column, "the name column: header text or number");
  app->add_option("--pinyin-column", lo->numbering.pinyin_column, "a column holding the name's pinyin");
  app->add_option("--into", lo->numbering.into, "the number column: header text or number (default 著者号)");
  app->add_flag("--overwrite", lo->numbering.overwrite, "replace a number already in the number column");
  app->add_option("--encoding", lo->encoding, "CSV: utf-8 (default) or gb18030");
  add_reading_options(*app, lo->readings);
  // The range is checked only for a value given by the user, so --jobs 0 is refused although 0 is
  // the internal default for one per core.
  app->add_option("--jobs", lo->jobs, "threads that number the names (default: one per core)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
  return {app, [lo, &ctx] { return run_sheet(*lo, ctx); }, usage};
}

}  // namespace zzh::cli
