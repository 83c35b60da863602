// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table learn --output TABLE.tsv CATALOGUE...: learns a library's own author number table from
// the numbers its catalogue holds (MARC records through the record reader, CSV and XLSX sheets
// through the sheet readers), checks it as `zzh table build` does and writes it in the human form.

#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/file_io.h"
#include "engine/check_author_table.h"
#include "engine/learn_author_table.h"
#include "engine/measure_agreement.h"
#include "engine/pack_author_table.h"
#include "records/commands/marc_numbering.h"
#include "records/formats/marc_reader.h"
#include "records/commands/output_file.h"
#include "records/commands/progress_bar.h"
#include "records/commands/record_commands.h"
#include "cli/program_command_list.h"
#include "records/formats/sheet_file.h"
#include "records/commands/sheet_numbering.h"
#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/output_checks.h"
#include "cli/tables.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

struct learn_command_options {
  std::string data_dir;
  std::vector<std::string> catalogues;
  std::string output, report;
  bool marc21 = false;
  std::string names, number;
  std::string encoding;  // empty: UTF-8, or GB18030 when a file reads as such throughout
  std::string column, number_column, sheet_name;
  std::string holdout = "0";  // none unless given; an empty value given is no percentage
  std::size_t min_records = 1;
};

bool usage_error(const context& ctx, const std::string& text) {
  ctx.err << "zzh: table learn: " << text << '\n';
  return false;
}

bool is_sheet_file(const std::string& file) {
  const auto extension = to_lower(utf8_to_u16(utf8_of_path(path_from_utf8(file).extension())));
  return extension == u".csv" || extension == u".xlsx";
}

// The records of one MARC file (ISO 2709 or MARCXML, detected), read as a stream; without
// --encoding (`checked`) a file is checked whole first, as zzh marc checks it. False with the
// reason on ctx.err when the file cannot be read, is refused by the check or a record cannot be
// read at all.
bool read_marc_catalogue(const std::string& file, marc_options options, bool checked,
                         std::vector<catalogue_record>& out, long& damaged, const learning_progress& progress,
                         const context& ctx) {
  std::ifstream input(path_from_utf8(file), std::ios::binary);
  if (!input || std::filesystem::is_directory(path_from_utf8(file))) {
    ctx.err << "zzh: table learn: cannot read " << file << '\n';
    return false;
  }
  // A pipe is read once and not checked ahead.
  if (checked && std::filesystem::is_regular_file(path_from_utf8(file)) &&
      !check_records_encoding(input, "table learn", file, "", "nothing was learned", options.encoding, ctx))
    return false;
  std::string head(4096, '\0');
  input.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(input.gcount()));
  const auto reader = open_marc_reader(input, detect_marc_format(head), options.encoding, head);
  std::error_code size_error;
  const auto size = std::filesystem::file_size(path_from_utf8(file), size_error);
  marc_record record;
  while (reader->next(record)) {
    // ISO 2709 is read as a stream: the bar follows the record's place in the file.
    if (!size_error && record.offset > 0 && record.position % 1024 == 0)
      progress(record.offset, static_cast<std::size_t>(size));
    if (record.damaged) {
      ++damaged;
      continue;
    }
    out.push_back({record.position, std::string(record.control("001")), marc_name(record, options),
                   marc_number(record, options)});
  }
  if (reader->failed()) {
    ctx.err << "zzh: table learn: " << file << ": " << reader->error() << '\n';
    return false;
  }
  return true;
}

// The rows of one CSV or XLSX sheet after its header: the name and number columns. A CSV is read
// as zzh sheet reads it: in the given encoding, or else UTF-8, or GB18030 when it reads as such
// throughout.
bool read_sheet_catalogue(const std::string& file, const learn_command_options& given, const std::string& encoding,
                          std::vector<catalogue_record>& out, const context& ctx) {
  const auto bytes = read_file_bytes(path_from_utf8(file));
  if (!bytes) {
    ctx.err << "zzh: table learn: cannot read " << file << '\n';
    return false;
  }
  sheet_file read;
  std::string error;
  const sheet_fault fault = read_sheet_file(*bytes, given.sheet_name, encoding, read, error);
  if (fault == sheet_fault::no_such_sheet) {
    ctx.err << "zzh: table learn: " << file << " has no sheet \"" << given.sheet_name << "\"\n";
    return false;
  }
  if (fault != sheet_fault::none) {
    ctx.err << "zzh: table learn: " << file << ": " << error << '\n';
    return false;
  }
  if (read.gb18030_guessed)
    ctx.err << "zzh: table learn: " << file
            << " is not valid UTF-8 but reads as GB18030 throughout: read as GB18030 (--encoding utf-8 refuses it "
               "instead)\n";
  const sheet& table = read.table;
  if (table.rows.empty()) return true;
  // The header is row 1; an XLSX sheet whose first row holds nothing does not store it.
  const sheet_row header = table.rows.front().index == 0 ? table.rows.front() : sheet_row{};
  sheet_options columns;
  columns.column = given.column;
  const auto name = sheet_name_column(header, columns, error);
  if (!name) {
    ctx.err << "zzh: table learn: " << file << ": " << error << '\n';
    return false;
  }
  const std::string number_column = given.number_column.empty() ? "著者号" : given.number_column;
  const auto number = find_sheet_column(header, number_column);
  if (!number) {
    ctx.err << "zzh: table learn: " << file << ": no column is headed \"" << number_column
            << "\": name the number column with --number-column\n";
    return false;
  }
  // Rows are counted as a spreadsheet counts them, the header being row 1.
  for (const auto& row : table.rows)
    if (row.index > 0) out.push_back({row.index + 1, {}, name_text(row, *name), row.text_at(*number)});
  return true;
}

std::string percent(long part, long whole) {
  if (whole == 0) return "-";
  std::ostringstream text;
  text.setf(std::ios::fixed);
  text.precision(1);
  text << 100.0 * static_cast<double>(part) / static_cast<double>(whole) << " %";
  return text.str();
}

// The report: one line per entry reading, a blank line, then one line per disagreeing record.
std::string report_text(const learning_result& result) {
  std::string text = "entry\treading\trecords\tagreeing\trows\tnote\n";
  for (const auto& entry : result.entries)
    text += u16_to_utf8(entry.words) + '\t' + u16_to_utf8(entry.reading) + '\t' + std::to_string(entry.records) +
            '\t' + std::to_string(entry.agreeing) + '\t' + u16_to_utf8(entry.rows) + '\t' + entry.note + '\n';
  text += "\nrecord\t001\tname\tnumber\tlearned\tentry\n";
  const auto clean = [](std::string value) {
    for (char& c : value)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return value;
  };
  for (const auto& item : result.disagreements)
    text += std::to_string(item.record.position) + '\t' + clean(item.record.control_number) + '\t' +
            clean(item.record.name) + '\t' + clean(item.record.number) + '\t' + u16_to_utf8(item.learned) + '\t' +
            u16_to_utf8(item.entry) + '\n';
  return text;
}

// A percentage from 0 to less than 100 in decimal digits with at most one point ("12.5"): no sign,
// exponent, hexadecimal, "nan" or "inf", which strtod would also take ("nan" then as 0).
bool read_percentage(const std::string& text, double& percent) {
  const auto point = text.find('.');
  if (text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find_first_of("0123456789") == std::string::npos ||
      (point != std::string::npos && text.find('.', point + 1) != std::string::npos))
    return false;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), percent, std::chars_format::fixed);
  return ec == std::errc() && end == text.data() + text.size() && percent < 100;
}

// The learning's choices from the command line; false (usage, said on ctx.err) on a bad one.
bool make_learning_options(const learn_command_options& given, learning_options& learning, const context& ctx) {
  learning.min_records = given.min_records;
  if (!read_percentage(given.holdout, learning.holdout_percent))
    return usage_error(ctx, "--holdout takes a percentage from 0 to less than 100");
  return true;
}

// Where the records' names and numbers are and their character set; false (usage) on a bad one.
bool make_marc_options(const learn_command_options& given, marc_options& marc, const context& ctx) {
  const std::string fields = read_record_fields(given.marc21, given.names, given.number, "--number", marc);
  if (!fields.empty()) return usage_error(ctx, fields);
  marc.encoding = marc_encoding_name(given.encoding.empty() ? "utf-8" : given.encoding);
  if (marc.encoding.empty()) return usage_error(ctx, "--encoding takes utf-8, gbk or gb18030");
  return true;
}

// The records of every catalogue, in order; false with the reason on ctx.err when one cannot be read.
bool read_catalogues(const learn_command_options& given, const marc_options& marc,
                     std::vector<catalogue_record>& records, long& damaged, const learning_progress& progress,
                     const context& ctx) {
  const std::string sheet_encoding = given.encoding.empty() ? "" : marc.encoding;
  for (const auto& file : given.catalogues) {
    std::vector<catalogue_record> read;
    const bool ok = is_sheet_file(file) ? read_sheet_catalogue(file, given, sheet_encoding, read, ctx)
                                        : read_marc_catalogue(file, marc, given.encoding.empty(), read, damaged,
                                                              progress, ctx);
    if (!ok) return false;
    // Positions of later files go on from the earlier ones', so that each record has its own (a
    // sheet's rows count from its header, and blank rows hold no record).
    const std::size_t offset = records.empty() ? 0 : records.back().position;
    for (auto& record : read) {
      record.position += offset;
      records.push_back(std::move(record));
    }
  }
  return true;
}

// What was read, learned and written, and how well the learned table numbers the catalogue.
void print_summary(const learn_command_options& given, const learning_options& learning,
                   const learning_result& result, std::size_t rows, long damaged, const context& ctx) {
  ctx.err << "zzh: " << result.records << " records read, " << result.learned_from << " learned from, "
          << result.held_out << " held out, " << result.without_number << " without author number, "
          << result.without_name << " without name, " << result.without_entry << " without entry, "
          << result.unmatched_letter << " under a letter of none of the entry's readings, " << damaged
          << " damaged\n";
  ctx.err << "zzh: " << result.entries_learned << " entry readings learned, " << result.entries_kept
          << " kept from the open table, " << result.entries_dropped << " left out; " << rows
          << " rows written to " << given.output << '\n';
  ctx.err << "zzh: the learned table numbers " << result.agreeing << " of the " << result.learned_from
          << " records learned from as the catalogue does (" << percent(result.agreeing, result.learned_from)
          << ")\n";
  if (learning.holdout_percent > 0)
    ctx.out << "held out: " << result.held_out_agreeing << " of " << result.held_out << " numbered as the catalogue ("
            << percent(result.held_out_agreeing, result.held_out) << "); entries with " << rich_entry_records
            << " or more records: "
            << result.held_out_large_agreeing << " of " << result.held_out_large << " ("
            << percent(result.held_out_large_agreeing, result.held_out_large) << ")\n";
}

// The outputs are none of the files read, nor each other; false (usage, said on ctx.err) otherwise.
bool outputs_are_not_inputs(const learn_command_options& given, const context& ctx) {
  const auto inputs = with_data_files(given.catalogues, given.data_dir, ctx);
  if (!output_is_not_an_input("table learn: ", given.output, inputs, ctx) ||
      !output_is_not_an_input("table learn: ", given.report, inputs, ctx))
    return false;
  if (given.report.empty() ||
      (given.report != given.output && !is_same_file(path_from_utf8(given.report), path_from_utf8(given.output))))
    return true;
  return usage_error(ctx, "--output and --report name the same file " + given.report + "; nothing was written");
}

int run_learn(const learn_command_options& given, const context& ctx) {
  learning_options learning;
  marc_options marc;
  if (!outputs_are_not_inputs(given, ctx) || !make_learning_options(given, learning, ctx) ||
      !make_marc_options(given, marc, ctx))
    return 2;

  auto tables = open_tables(given.data_dir, ctx);
  if (!tables) return 1;

  progress_bar bar(ctx.err, ctx.err_is_terminal);
  const learning_progress progress = [&bar](std::size_t done, std::size_t total) { bar.update(done, total); };
  std::vector<catalogue_record> records;
  long damaged = 0;
  if (!read_catalogues(given, marc, records, damaged, progress, ctx)) {
    bar.finish();
    ctx.err << "zzh: table learn: " << given.output << " was not written\n";
    return 1;
  }

  learning_result result =
      learn_author_table(records, tables->author_table(), tables->dictionary(), learning, progress);
  std::ostringstream problems;
  const checked_author_table checked = check_author_table(result.table, given.output, problems);
  if (checked.problems > 0) {
    bar.finish();
    // A learned table the checker refuses is a fault of the learning, not of the catalogue.
    ctx.err << problems.str() << "zzh: table learn: the learned table does not pass the check; "
            << given.output << " was not written\n";
    return 1;
  }
  reference_table learned(author_table_definition());
  learned.load_text(plain_author_table(checked));
  // As zzh marc --check will number them with the learned table installed: the usual readings too.
  measure_agreement(records, learned, tables->dictionary(), learning, result, progress, &tables->usual_readings());
  bar.finish();

  if (!write_output_file(path_from_utf8(given.output), u16_to_utf8(result.table), ctx)) return 1;
  if (!given.report.empty() && !write_output_file(path_from_utf8(given.report), report_text(result), ctx))
    return 1;
  print_summary(given, learning, result, checked.rows.size(), damaged, ctx);
  return 0;
}

}  // namespace

command add_learn_command(CLI::App& table, const context& ctx) {
  auto options = std::make_shared<learn_command_options>();
  auto* app = &add_command(table, "learn", learn_program_command.description);
  add_data_option(*app, options->data_dir);
  add_option(*app, "CATALOGUE", options->catalogues, "records (ISO 2709, MARCXML) or sheets (.csv, .xlsx)")
      .required();
  add_option(*app, "--output", options->output, "where the learned table goes (the human form)").required();
  add_option(*app, "--report", options->report, "per entry and per disagreeing record, as TSV");
  add_option(*app, "--holdout", options->holdout, "percent of the records to keep out and number afterwards");
  add_option(*app, "--min-records", options->min_records,
             "records an entry reading needs to be learned (default 1)")
      .check_range(std::size_t{1}, std::size_t{1000000});
  add_flag(*app, "--marc21", options->marc21, "MARC21 defaults: --name 100a,110a,245c --number 090b");
  add_option(*app, "--name", options->names,
             "where the name is: field/subfield pairs in order (CNMARC 701a,711a,200f)");
  add_option(*app, "--number", options->number, "where the author number is (CNMARC 905e)");
  add_option(*app, "--encoding", options->encoding,
             "the records' or CSV's character set: utf-8, gbk or gb18030 (default: UTF-8, or GB18030 when the "
             "whole file reads as such)");
  add_option(*app, "--column", options->column, "sheets: the name column, header text or number");
  add_option(*app, "--number-column", options->number_column,
             "sheets: the number column, header text or number (default 著者号)");
  add_option(*app, "--sheet", options->sheet_name, "XLSX: the sheet to read (default: the first)");
  return {app, [options, &ctx] { return run_learn(*options, ctx); }, learn_program_command.usage};
}

}  // namespace zzh::cli
