// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh [NAME ...]: numbers each name given, or each line of standard input, through one session.
// Rows go to standard output; what the user should know about the names goes to standard error.

#include <memory>
#include <string>
#include <vector>

#include "engine/batch_report.h"
#include "engine/batch_runner.h"
#include "engine/reading_hints.h"
#include "engine/session.h"
#include "cli/command_line.h"
#include "zzh/zzh_commands.h"
#include "zzh/line_reader.h"
#include "cli/reading_options.h"
#include "cli/tables.h"
#include "cli/writers.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

constexpr const char* usage = R"(Numbering:
  zzh [--data DIR] [--format tsv|jsonl] [--encoding utf-8|gb18030] [--summary] [--jobs N]
      [--statements] [NAME ...]
  numbers each NAME, or each line of standard input when no NAME is given (UTF-8, or GB18030
  with --encoding gb18030; the line's trailing CR/LF is removed, nothing else; an empty line is
  a name too). The tables are DIR/wincon.dll and DIR/chinaword.txt (without --data: see Data
  files below). tsv prints "name<TAB>number" (an empty number when none is found); jsonl prints one
  object per name with "name", "number" and "process" (the engine's process text, one line per
  step). A polyphonic surname takes its usual reading (usual_readings.txt beside the tables), else
  its first reading in the table; the process text says so.
  --statements takes each NAME or line as a statement of responsibility, as catalogue records
  hold it ("(明)吴承恩著；李卓吾评"), and numbers its first author's heading (吴承恩): the first
  responsibility (up to ；), its first name (up to ，、 or 等), without the annotations in brackets
  before and after it and the role word at its end (著, 主编, 校注 ...); for a foreign name marked by
  a nationality (〔美〕马克·吐温著), the part after the last middle dot (吐温). The process text says
  what was dropped. Without it, a name is prepared as the window prepares it.
  Standard error tells why a name has no number, which Latin letters or characters outside
  U+4E00..U+9FA5 were removed from a name, which polyphonic surnames took their usual or first reading and
  which lines were not valid in their encoding; it ends with a summary line when it is a terminal
  or --summary is given. A line (or NAME) that is not valid in its encoding makes the exit
  status 1, after every line has been numbered.
  --reading 翟=zhai2 (repeatable) or --readings FILE (one SURNAME=READING per line) chooses a
  polyphonic surname's reading for the whole batch, as choosing it in the window would; a reading
  that is not one of the surname's leaves the first one, and standard error says so.
  --jobs N numbers on N threads (default: one per core; 1 numbers on this thread alone); the
  output is the same, in input order, for every N.
  Put -- before names that start with '-' or read like a subcommand.
)";

struct number_options {
  std::string data_dir;
  output_format format = output_format::tsv;
  input_encoding encoding = input_encoding::utf8;
  bool summary = false;
  bool statements = false;
  std::size_t jobs = 0;  // 0: one per core
  std::vector<std::string> names;
  reading_options readings;
};

// One name of a batch on its way through the runner: as read (UTF-8 input and arguments travel
// as bytes, which the worker converts; GB18030 lines arrive converted), then what the worker made
// of it: the answer the report needs (without the process text, which the row has already) and the
// row.
struct name_item {
  std::string bytes;
  bool converted = false;
  std::u16string name;
  bool valid = true;
  number_result answer;
  hint_outcome hint;
  std::string row;
};

// Numbers the item's name on the worker and makes its row. The same on any thread, each worker with
// its own session.
void number_name(batch_worker& worker, name_item& item, const reading_hints* hints, output_format format,
                 name_form form) {
  if (!item.converted) item.name = utf8_line(item.bytes, item.valid);
  item.hint = {};
  const number_result& result = worker.number(
      item.name, hints ? hint_chooser(u"", hints, item.hint) : question_chooser{}, form);
  // The name is echoed as read (invalid bytes shown as U+FFFD), so every line is valid UTF-8.
  const std::string shown = u16_to_utf8(item.name);
  const std::string number = u16_to_utf8(result.number);
  // Only the JSON form shows the process text; tsv rows skip its conversion.
  const std::string process = format == output_format::jsonl ? u16_to_utf8(result.process) : std::string();
  item.row.clear();
  append_row(item.row, format, {{"name", shown}, {"number", number}, {"process", process, false}});
  // The worker's result keeps the process text's buffer for its next name; the item takes the rest.
  copy_without_process(result, item.answer);
}

// What the user learns about one numbered name, in input order: invalid bytes, the report's
// messages, and a hint that named none of the surname's readings.
void report_name(batch_report& report, std::string& messages, const batch_item& at,
                 std::u16string_view encoding, bool hint_gb18030, const name_item& item) {
  if (!item.valid) report.bad_encoding(at, encoding, hint_gb18030);
  const number_result& result = item.answer;
  report.add(at, item.name, result);
  if (item.hint.unmatched) {
    messages += "zzh: " + u16_to_utf8(at.kind) + " " + std::to_string(at.number) + ": " +
                u16_to_utf8(unmatched_reading_text(item.hint, result)) + '\n';
  }
}

// The names numbered on the batch's workers (--jobs), each with its own session over the shared
// tables, and reported and written here in input order, so that rows and messages are the same for
// every count of workers.
int run_numbering(const number_options& options, const context& ctx) {
  reading_hints hint_table;
  if (!load_reading_hints(options.readings, hint_table, ctx)) return 2;
  auto tables = open_tables(options.data_dir, ctx);
  if (!tables) return 1;
  const reading_hints* hints = hint_table.empty() ? nullptr : &hint_table;

  row_writer writer(ctx.out, options.format);
  // Messages are gathered and written at once after each run of names: standard error writes every
  // piece as it comes, and this thread must keep up with all the workers.
  std::string messages;
  batch_report report(
      [&messages](const std::u16string& message) { messages += "zzh: " + u16_to_utf8(message) + '\n'; });
  const bool from_arguments = !options.names.empty();
  // Arguments come from the shell in its own (UTF-8) encoding; --encoding is for files.
  const bool utf8_input = from_arguments || options.encoding == input_encoding::utf8;
  const std::u16string_view kind = from_arguments ? u"name" : u"line";
  const std::u16string_view encoding = from_arguments ? u"UTF-8" : encoding_name(options.encoding);
  const bool hint_gb18030 = !from_arguments && options.encoding == input_encoding::utf8;

  std::size_t next_argument = 0;
  line_reader lines(ctx.in, options.encoding);
  const auto read = [&](name_item& item) {
    item.converted = !utf8_input;
    if (from_arguments) {
      if (next_argument == options.names.size()) return false;
      item.bytes = options.names[next_argument++];
      return true;
    }
    return utf8_input ? lines.next_bytes(item.bytes) : lines.next(item.name, item.valid);
  };
  const auto work = [&](batch_worker& worker, name_item& item) {
    number_name(worker, item, hints, options.format,
                options.statements ? name_form::statement : name_form::name);
  };
  long count = 0;
  const auto emit = [&](name_item& item) {
    report_name(report, messages, batch_item{kind, ++count}, encoding, hint_gb18030, item);
    writer.write_rows(item.row);
  };
  const auto flush = [&] {
    if (messages.empty()) return;
    ctx.err.write(messages.data(), static_cast<std::streamsize>(messages.size()));
    messages.clear();
  };
  // A chunk holds some thousands of names, a few milliseconds of numbering, and few bytes of input.
  const auto weigh = [](const name_item& item) {
    return (item.converted ? 2 * item.name.size() : item.bytes.size()) + 1;
  };
  batch_runner<name_item> runner(std::move(tables), batch_jobs(options.jobs));
  runner.run(read, work, emit, flush, weigh);
  // A read that the system failed (EIO) ends the stream as its end would, silently: the names after
  // it were never read.
  const bool input_failed = !from_arguments && ctx.in.bad();
  if (input_failed)
    ctx.err << "zzh: standard input could not be read to its end (" << count << " lines read)\n";

  const bool written = writer.finish();
  if (options.summary || ctx.err_is_terminal) ctx.err << "zzh: " << u16_to_utf8(report.summary()) << '\n';
  // Bytes that were not valid were read as U+FFFD, so their names may have been numbered as others.
  return written && !input_failed && report.counts().bad_encoding == 0 ? 0 : 1;
}

}  // namespace

command add_number_command(CLI::App& root, const context& ctx) {
  auto options = std::make_shared<number_options>();
  add_data_option(root, options->data_dir);
  add_format_option(root, options->format);
  add_encoding_option(root, options->encoding);
  add_flag(root, "--summary", options->summary, "end with a one-line summary on standard error");
  add_flag(root, "--statements", options->statements,
           "each name is a statement of responsibility: number its first author's heading");
  add_reading_options(root, options->readings);
  add_option(root, "--jobs", options->jobs, "threads that number names (default: one per core)")
      .check_range(std::size_t{1}, max_batch_jobs);
  add_option(root, "NAME", options->names,
             "author names to number (default: one per line on standard input)");
  return {&root, [options, &ctx] { return run_numbering(*options, ctx); }, usage};
}

}  // namespace zzh::cli
