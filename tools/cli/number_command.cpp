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

// Numbers ls_name with lo_session and appends its row to ls_rows. The same on any thread, each with
// its own session.
numbered_name number_name(session& lo_session, const std::u16string& ls_name, const reading_hints* hints,
                          output_format format, std::string& ls_rows) {
  numbered_name lo_done;
  lo_done.result = hints ? lo_session.number_in_batch(ls_name, hint_chooser(u"", hints, lo_done.hint))
                         : lo_session.number_in_batch(ls_name);
  // The name is echoed as read (invalid bytes shown as U+FFFD), so every line is valid UTF-8.
  const std::string ls_shown = u16_to_utf8(ls_name);
  const std::string ls_number = u16_to_utf8(lo_done.result.number);
  // Only the JSON form shows the process text; tsv rows skip its conversion.
  const std::string ls_process =
      format == output_format::jsonl ? u16_to_utf8(lo_done.result.process) : std::string();
  append_row(ls_rows, format, {{"name", ls_shown}, {"number", ls_number}, {"process", ls_process, false}});
  lo_done.result.process = std::u16string();
  return lo_done;
}

// What the user learns about one numbered name, in input order: invalid bytes, the report's
// messages, and a hint that named none of the surname's readings.
void report_name(batch_report& lo_report, std::ostream& err, const batch_item& ao_item,
                 const std::u16string& ls_name, bool lb_valid, std::u16string_view as_encoding, bool lb_hint,
                 const numbered_name& ao_done) {
  if (!lb_valid) lo_report.bad_encoding(ao_item, as_encoding, lb_hint);
  const number_result& lo_result = ao_done.result;
  lo_report.add(ao_item, ls_name, lo_result);
  if (ao_done.hint.unmatched) {
    std::string ls_readings;
    for (const auto& ls_reading : lo_result.readings)
      ls_readings += (ls_readings.empty() ? "" : ", ") + u16_to_utf8(ls_reading);
    const std::string ls_line = "zzh: " + u16_to_utf8(ao_item.kind) + " " + std::to_string(ao_item.number) +
                                ": the reading " + u16_to_utf8(ao_done.hint.hint) + " is not one of " +
                                u16_to_utf8(lo_result.surname) + "'s (" + ls_readings + "); took " +
                                u16_to_utf8(lo_result.reading) + '\n';
    err.write(ls_line.data(), static_cast<std::streamsize>(ls_line.size()));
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
        m_report([&err = ctx.err](const std::u16string& as_message) {
          // One write per message: standard error is unbuffered, and a batch may say something
          // about every name.
          const std::string ls_line = "zzh: " + u16_to_utf8(as_message) + '\n';
          err.write(ls_line.data(), static_cast<std::streamsize>(ls_line.size()));
        }) {}

  /// Numbers the name read as ao_item; lb_valid false: its bytes were not valid in as_encoding.
  void number(const std::u16string& ls_name, const batch_item& ao_item, bool lb_valid,
              std::u16string_view as_encoding, bool lb_hint) {
    m_row.clear();
    const numbered_name lo_done = number_name(m_session, ls_name, m_hints, m_format, m_row);
    report_name(m_report, m_err, ao_item, ls_name, lb_valid, as_encoding, lb_hint, lo_done);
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
bool read_lines_block(std::istream& in, std::string& ls_carry, std::string& ls_block) {
  ls_block.swap(ls_carry);
  ls_carry.clear();
  std::size_t ll_searched = 0;
  for (;;) {
    const std::size_t ll_old = ls_block.size();
    ls_block.resize(ll_old + chunk_bytes);
    in.read(ls_block.data() + ll_old, static_cast<std::streamsize>(chunk_bytes));
    ls_block.resize(ll_old + static_cast<std::size_t>(in.gcount()));
    if (!in) return !ls_block.empty();
    const auto li_lf = ls_block.rfind('\n');
    if (li_lf != std::string::npos && li_lf >= ll_searched) {
      ls_carry.assign(ls_block, li_lf + 1);
      ls_block.resize(li_lf + 1);
      return true;
    }
    ll_searched = ls_block.size();
  }
}

// The lines of a block as the line reader gives them: split at LF, one CR before it removed.
void split_utf8_lines(batch_chunk& chunk) {
  const std::string_view ls_bytes = chunk.bytes;
  std::size_t ll_start = 0;
  while (ll_start < ls_bytes.size()) {
    const auto li_lf = ls_bytes.find('\n', ll_start);
    const std::size_t ll_end = li_lf == std::string_view::npos ? ls_bytes.size() : li_lf;
    std::string_view ls_line = ls_bytes.substr(ll_start, ll_end - ll_start);
    if (!ls_line.empty() && ls_line.back() == '\r') ls_line.remove_suffix(1);
    bool lb_valid = true;
    chunk.names.push_back(utf8_line(ls_line, lb_valid));
    chunk.valid.push_back(lb_valid);
    ll_start = ll_end + 1;
  }
}

// --jobs N: chunks numbered on N threads, each with its own session over the shared tables, and
// reported and written here in input order, so that rows and messages are those of one thread.
int run_numbering_in_parallel(std::shared_ptr<const loaded_tables> tables, const number_options& options,
                              const context& ctx, const reading_hints* hints, std::size_t ll_jobs) {
  row_writer lo_writer(ctx.out, options.format);
  // A chunk's messages are gathered and written at once: standard error writes every piece as it
  // comes, and this thread must keep up with all the workers.
  std::ostringstream lo_messages;
  batch_report lo_report([&lo_messages](const std::u16string& as_message) {
    lo_messages << "zzh: " << u16_to_utf8(as_message) << '\n';
  });
  std::vector<std::optional<session>> lo_sessions(ll_jobs);

  const bool lb_arguments = !options.names.empty();
  const bool lb_bytes = !lb_arguments && options.encoding == input_encoding::utf8;
  // As the one-thread path reports: arguments are names in UTF-8, input lines in their encoding.
  const std::u16string_view ls_kind = lb_arguments ? u"name" : u"line";
  const std::u16string_view ls_encoding = lb_arguments ? u"UTF-8" : encoding_name(options.encoding);
  const bool lb_hint = !lb_arguments && options.encoding == input_encoding::utf8;

  std::size_t ll_next_name = 0;
  std::string ls_carry;
  line_reader lo_reader(ctx.in, options.encoding);
  const std::function<bool(batch_chunk&)> lf_read = [&](batch_chunk& chunk) {
    // A chunk comes back for reuse, its buffers keeping their room; the worker clears what it makes,
    // so that this thread, which every worker waits for, does no more than it must.
    if (lb_bytes) return read_lines_block(ctx.in, ls_carry, chunk.bytes);
    chunk.names.clear();
    chunk.valid.clear();
    std::u16string ls_line;
    bool lb_valid = true;
    while (chunk.names.size() < chunk_names) {
      if (lb_arguments) {
        if (ll_next_name == options.names.size()) break;
        ls_line = utf8_line(options.names[ll_next_name++], lb_valid);
      } else if (!lo_reader.next(ls_line, lb_valid)) {
        break;
      }
      chunk.names.push_back(std::move(ls_line));
      chunk.valid.push_back(lb_valid);
    }
    return !chunk.names.empty();
  };
  const std::function<void(std::size_t, batch_chunk&)> lf_work = [&](std::size_t ll_worker,
                                                                     batch_chunk& chunk) {
    if (lb_bytes) {
      chunk.names.clear();
      chunk.valid.clear();
      split_utf8_lines(chunk);
    }
    chunk.done.clear();
    chunk.rows.clear();
    auto& lo_session = lo_sessions[ll_worker];
    if (!lo_session) lo_session.emplace(tables);
    chunk.done.reserve(chunk.names.size());
    for (const auto& ls_name : chunk.names)
      chunk.done.push_back(number_name(*lo_session, ls_name, hints, options.format, chunk.rows));
  };
  long ll_count = 0;
  const std::function<void(batch_chunk&)> lf_emit = [&](batch_chunk& chunk) {
    for (std::size_t i = 0; i < chunk.names.size(); ++i)
      report_name(lo_report, lo_messages, batch_item{ls_kind, ++ll_count}, chunk.names[i], chunk.valid[i],
                  ls_encoding, lb_hint, chunk.done[i]);
    lo_writer.write_rows(chunk.rows);
    const std::string ls_messages = lo_messages.str();
    ctx.err.write(ls_messages.data(), static_cast<std::streamsize>(ls_messages.size()));
    lo_messages.str(std::string());
  };
  run_parallel_batch<batch_chunk>(ll_jobs, lf_read, lf_work, lf_emit);

  const bool lb_written = lo_writer.finish();
  if (options.summary || ctx.err_is_terminal) ctx.err << "zzh: " << u16_to_utf8(lo_report.summary()) << '\n';
  return lb_written ? 0 : 1;
}

int run_numbering(const number_options& options, const context& ctx) {
  reading_hints lo_hints;
  if (!load_reading_hints(options.readings, lo_hints, ctx)) return 2;
  auto lo_tables = open_tables(options.data_dir, ctx);
  if (!lo_tables) return 1;
  const reading_hints* lp_hints = lo_hints.empty() ? nullptr : &lo_hints;
  const std::size_t ll_jobs = jobs_or_cores(options.jobs);
  if (ll_jobs > 1) return run_numbering_in_parallel(std::move(lo_tables), options, ctx, lp_hints, ll_jobs);
  numbering lo_run(std::move(lo_tables), options, ctx, lp_hints);
  bool lb_valid = true;
  long ll_count = 0;
  if (!options.names.empty()) {
    // Arguments come from the shell in its own (UTF-8) encoding; --encoding is for files.
    for (const auto& ls_name : options.names) {
      const std::u16string ls_text = utf8_line(ls_name, lb_valid);
      lo_run.number(ls_text, batch_item{u"name", ++ll_count}, lb_valid, u"UTF-8", false);
    }
  } else {
    line_reader lo_reader(ctx.in, options.encoding);
    std::u16string ls_line;
    const bool lb_hint = options.encoding == input_encoding::utf8;
    while (lo_reader.next(ls_line, lb_valid))
      lo_run.number(ls_line, batch_item{u"line", ++ll_count}, lb_valid, encoding_name(options.encoding),
                    lb_hint);
  }
  const bool lb_written = lo_run.finish();
  if (options.summary || ctx.err_is_terminal)
    ctx.err << "zzh: " << u16_to_utf8(lo_run.report().summary()) << '\n';
  return lb_written ? 0 : 1;
}

}  // namespace

command add_number_command(CLI::App& root, const context& ctx) {
  auto lo_options = std::make_shared<number_options>();
  add_data_option(root, lo_options->data_dir);
  add_format_option(root, lo_options->format);
  add_encoding_option(root, lo_options->encoding);
  root.add_flag("--summary", lo_options->summary, "end with a one-line summary on standard error");
  add_reading_options(root, lo_options->readings);
  root.add_option("--jobs", lo_options->jobs, "threads that number names (default: one per core)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{1024}));
  root.add_option("NAME", lo_options->names,
                  "author names to number (default: one per line on standard input)");
  return {&root, [lo_options, &ctx] { return run_numbering(*lo_options, ctx); }, usage};
}

}  // namespace zzh::cli
