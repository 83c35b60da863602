// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh [NAME ...]: numbers each name given, or each line of standard input, through one session.
// Rows go to standard output; what the user should know about the names goes to standard error.

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/batch_report.h"
#include "engine/reading_hints.h"
#include "engine/session.h"
#include "tools/cli/commands.h"
#include "tools/cli/line_reader.h"
#include "tools/cli/parallel_batch.h"
#include "tools/cli/reading_options.h"
#include "tools/cli/tables.h"
#include "tools/cli/writers.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

constexpr const char* usage = R"(Numbering:
  zzh [--data DIR] [--format tsv|jsonl] [--encoding utf-8|gb18030] [--summary] [--jobs N] [NAME ...]
  numbers each NAME, or each line of standard input when no NAME is given (UTF-8, or GB18030
  with --encoding gb18030; the line's trailing CR/LF is removed, nothing else; an empty line is
  a name too). The tables are DIR/wincon.dll and DIR/chinaword.txt (without --data: see Data
  files below). tsv prints "name<TAB>number" (an empty number when none is found); jsonl prints one
  object per name with "name", "number" and "process" (the engine's process text, one line per
  step). A polyphonic surname takes its first reading in the table; the process text says so.
  Standard error tells why a name has no number, which polyphonic surnames took their first
  reading and which lines were not valid in their encoding; it ends with a summary line when it
  is a terminal or --summary is given.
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
  std::size_t jobs = 0;  // 0: one per core
  std::vector<std::string> names;
  reading_options readings;
};

// One name numbered: what the report needs (the process text is in the row already).
struct numbered_name {
  number_result result;
  hint_outcome hint;
};

// Numbers name with session and appends its row to rows. The same on any thread, each with
// its own session.
numbered_name number_name(session& session, const std::u16string& name, const reading_hints* hints,
                          output_format format, std::string& rows) {
  numbered_name done;
  done.result = hints ? session.number_in_batch(name, hint_chooser(u"", hints, done.hint))
                         : session.number_in_batch(name);
  // The name is echoed as read (invalid bytes shown as U+FFFD), so every line is valid UTF-8.
  const std::string shown = u16_to_utf8(name);
  const std::string number = u16_to_utf8(done.result.number);
  // Only the JSON form shows the process text; tsv rows skip its conversion.
  const std::string process =
      format == output_format::jsonl ? u16_to_utf8(done.result.process) : std::string();
  append_row(rows, format, {{"name", shown}, {"number", number}, {"process", process, false}});
  done.result.process = std::u16string();
  return done;
}

// What the user learns about one numbered name, in input order: invalid bytes, the report's
// messages, and a hint that named none of the surname's readings.
void report_name(batch_report& report, std::ostream& err, const batch_item& item,
                 const std::u16string& name, bool valid, std::u16string_view encoding, bool hint,
                 const numbered_name& done) {
  if (!valid) report.bad_encoding(item, encoding, hint);
  const number_result& result = done.result;
  report.add(item, name, result);
  if (done.hint.unmatched) {
    std::string readings;
    for (const auto& reading : result.readings)
      readings += (readings.empty() ? "" : ", ") + u16_to_utf8(reading);
    const std::string line = "zzh: " + u16_to_utf8(item.kind) + " " + std::to_string(item.number) +
                                ": the reading " + u16_to_utf8(done.hint.hint) + " is not one of " +
                                u16_to_utf8(result.surname) + "'s (" + readings + "); took " +
                                u16_to_utf8(result.reading) + '\n';
    err.write(line.data(), static_cast<std::streamsize>(line.size()));
  }
}

class numbering {
 public:
  numbering(std::shared_ptr<const loaded_tables> tables, const number_options& options, const context& ctx,
            const reading_hints* hints)
      : m_session(std::move(tables)),
        m_format(options.format),
        m_hints(hints),
        m_err(ctx.err),
        m_writer(ctx.out, options.format),
        m_report([&err = ctx.err](const std::u16string& message) {
          // One write per message: standard error is unbuffered, and a batch may say something
          // about every name.
          const std::string line = "zzh: " + u16_to_utf8(message) + '\n';
          err.write(line.data(), static_cast<std::streamsize>(line.size()));
        }) {}

  /// Numbers the name read as item; valid false: its bytes were not valid in encoding.
  void number(const std::u16string& name, const batch_item& item, bool valid,
              std::u16string_view encoding, bool hint) {
    m_row.clear();
    const numbered_name done = number_name(m_session, name, m_hints, m_format, m_row);
    report_name(m_report, m_err, item, name, valid, encoding, hint, done);
    m_writer.write_rows(m_row);
  }

  bool finish() { return m_writer.finish(); }
  const batch_report& report() const { return m_report; }

 private:
  session m_session;
  output_format m_format;
  const reading_hints* m_hints;
  std::ostream& m_err;
  row_writer m_writer;
  batch_report m_report;
  std::string m_row;
};

// A piece of a batch on its way through the threads: the names as read and what a worker made of
// them. UTF-8 input travels as bytes (whole lines; the last may lack its line feed at the end of
// the input) that the worker splits and converts; other input arrives converted.
struct batch_chunk {
  std::string bytes;
  std::vector<std::u16string> names;
  std::vector<char> valid;
  std::vector<numbered_name> done;
  std::string rows;
};

// Bytes of UTF-8 input per chunk: some thousands of names, a few milliseconds of numbering.
constexpr std::size_t chunk_bytes = 1u << 15;
// Names per chunk when they arrive converted (arguments, GB18030 lines).
constexpr std::size_t chunk_names = 4096;

// Whole lines of at least chunk_bytes from in (fewer at the end); false when nothing is left.
bool read_lines_block(std::istream& in, std::string& carry, std::string& block) {
  block.swap(carry);
  carry.clear();
  std::size_t searched = 0;
  for (;;) {
    const std::size_t old = block.size();
    block.resize(old + chunk_bytes);
    in.read(block.data() + old, static_cast<std::streamsize>(chunk_bytes));
    block.resize(old + static_cast<std::size_t>(in.gcount()));
    if (!in) return !block.empty();
    const auto lf = block.rfind('\n');
    if (lf != std::string::npos && lf >= searched) {
      carry.assign(block, lf + 1);
      block.resize(lf + 1);
      return true;
    }
    searched = block.size();
  }
}

// The lines of a block as the line reader gives them: split at LF, one CR before it removed.
void split_utf8_lines(batch_chunk& chunk) {
  const std::string_view bytes = chunk.bytes;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const auto lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    bool valid = true;
    chunk.names.push_back(utf8_line(line, valid));
    chunk.valid.push_back(valid);
    start = end + 1;
  }
}

// --jobs N: chunks numbered on N threads, each with its own session over the shared tables, and
// reported and written here in input order, so that rows and messages are those of one thread.
int run_numbering_in_parallel(std::shared_ptr<const loaded_tables> tables, const number_options& options,
                              const context& ctx, const reading_hints* hints, std::size_t jobs) {
  row_writer writer(ctx.out, options.format);
  // A chunk's messages are gathered and written at once: standard error writes every piece as it
  // comes, and this thread must keep up with all the workers.
  std::ostringstream messages;
  batch_report report([&messages](const std::u16string& message) {
    messages << "zzh: " << u16_to_utf8(message) << '\n';
  });
  std::vector<std::optional<session>> sessions(jobs);

  const bool arguments = !options.names.empty();
  const bool bytes = !arguments && options.encoding == input_encoding::utf8;
  // As the one-thread path reports: arguments are names in UTF-8, input lines in their encoding.
  const std::u16string_view kind = arguments ? u"name" : u"line";
  const std::u16string_view encoding = arguments ? u"UTF-8" : encoding_name(options.encoding);
  const bool hint = !arguments && options.encoding == input_encoding::utf8;

  std::size_t next_name = 0;
  std::string carry;
  line_reader reader(ctx.in, options.encoding);
  const std::function<bool(batch_chunk&)> read = [&](batch_chunk& chunk) {
    // A chunk comes back for reuse, its buffers keeping their room; the worker clears what it makes,
    // so that this thread, which every worker waits for, does no more than it must.
    if (bytes) return read_lines_block(ctx.in, carry, chunk.bytes);
    chunk.names.clear();
    chunk.valid.clear();
    std::u16string line;
    bool valid = true;
    while (chunk.names.size() < chunk_names) {
      if (arguments) {
        if (next_name == options.names.size()) break;
        line = utf8_line(options.names[next_name++], valid);
      } else if (!reader.next(line, valid)) {
        break;
      }
      chunk.names.push_back(std::move(line));
      chunk.valid.push_back(valid);
    }
    return !chunk.names.empty();
  };
  const std::function<void(std::size_t, batch_chunk&)> work = [&](std::size_t worker,
                                                                     batch_chunk& chunk) {
    if (bytes) {
      chunk.names.clear();
      chunk.valid.clear();
      split_utf8_lines(chunk);
    }
    chunk.done.clear();
    chunk.rows.clear();
    auto& session = sessions[worker];
    if (!session) session.emplace(tables);
    chunk.done.reserve(chunk.names.size());
    for (const auto& name : chunk.names)
      chunk.done.push_back(number_name(*session, name, hints, options.format, chunk.rows));
  };
  long count = 0;
  const std::function<void(batch_chunk&)> emit = [&](batch_chunk& chunk) {
    for (std::size_t i = 0; i < chunk.names.size(); ++i)
      report_name(report, messages, batch_item{kind, ++count}, chunk.names[i], chunk.valid[i],
                  encoding, hint, chunk.done[i]);
    writer.write_rows(chunk.rows);
    const std::string message_text = messages.str();
    ctx.err.write(message_text.data(), static_cast<std::streamsize>(message_text.size()));
    messages.str(std::string());
  };
  run_parallel_batch<batch_chunk>(jobs, read, work, emit);

  const bool written = writer.finish();
  if (options.summary || ctx.err_is_terminal) ctx.err << "zzh: " << u16_to_utf8(report.summary()) << '\n';
  return written ? 0 : 1;
}

int run_numbering(const number_options& options, const context& ctx) {
  reading_hints hints;
  if (!load_reading_hints(options.readings, hints, ctx)) return 2;
  auto tables = open_tables(options.data_dir, ctx);
  if (!tables) return 1;
  const reading_hints* hints_in_use = hints.empty() ? nullptr : &hints;
  const std::size_t jobs = jobs_or_cores(options.jobs);
  if (jobs > 1) return run_numbering_in_parallel(std::move(tables), options, ctx, hints_in_use, jobs);
  numbering run(std::move(tables), options, ctx, hints_in_use);
  bool valid = true;
  long count = 0;
  if (!options.names.empty()) {
    // Arguments come from the shell in its own (UTF-8) encoding; --encoding is for files.
    for (const auto& name : options.names) {
      const std::u16string text = utf8_line(name, valid);
      run.number(text, batch_item{u"name", ++count}, valid, u"UTF-8", false);
    }
  } else {
    line_reader reader(ctx.in, options.encoding);
    std::u16string line;
    const bool hint = options.encoding == input_encoding::utf8;
    while (reader.next(line, valid))
      run.number(line, batch_item{u"line", ++count}, valid, encoding_name(options.encoding),
                    hint);
  }
  const bool written = run.finish();
  if (options.summary || ctx.err_is_terminal)
    ctx.err << "zzh: " << u16_to_utf8(run.report().summary()) << '\n';
  return written ? 0 : 1;
}

}  // namespace

command add_number_command(CLI::App& root, const context& ctx) {
  auto options = std::make_shared<number_options>();
  add_data_option(root, options->data_dir);
  add_format_option(root, options->format);
  add_encoding_option(root, options->encoding);
  root.add_flag("--summary", options->summary, "end with a one-line summary on standard error");
  add_reading_options(root, options->readings);
  root.add_option("--jobs", options->jobs, "threads that number names (default: one per core)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
  root.add_option("NAME", options->names,
                  "author names to number (default: one per line on standard input)");
  return {&root, [options, &ctx] { return run_numbering(*options, ctx); }, usage};
}

}  // namespace zzh::cli
