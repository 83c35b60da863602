// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh [NAME ...]: numbers each name given, or each line of standard input, through one session.
// Rows go to standard output; what the user should know about the names goes to standard error.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/batch_report.h"
#include "engine/reading_hints.h"
#include "engine/session.h"
#include "tools/cli/commands.h"
#include "tools/cli/line_reader.h"
#include "tools/cli/reading_options.h"
#include "tools/cli/tables.h"
#include "tools/cli/writers.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

constexpr const char* usage = R"(Numbering:
  zzh [--data DIR] [--format tsv|jsonl] [--encoding utf-8|gb18030] [--summary] [NAME ...]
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
  Put -- before names that start with '-' or read like a subcommand.
)";

struct number_options {
  std::string data_dir;
  output_format format = output_format::tsv;
  input_encoding encoding = input_encoding::utf8;
  bool summary = false;
  std::vector<std::string> names;
  reading_options readings;
};

class numbering {
 public:
  numbering(std::shared_ptr<const loaded_tables> tables, const number_options& options, const context& ctx,
            const reading_hints* hints)
      : m_session(std::move(tables)),
        m_jsonl(options.format == output_format::jsonl),
        m_hints(hints),
        m_err(ctx.err),
        m_writer(ctx.out, options.format),
        m_report([&err = ctx.err](const std::u16string& as_message) {
          err << "zzh: " << u16_to_utf8(as_message) << '\n';
        }) {}

  /// Numbers the name read as ao_item; lb_valid false: its bytes were not valid in as_encoding.
  void number(const std::u16string& ls_name, const batch_item& ao_item, bool lb_valid,
              std::u16string_view as_encoding, bool lb_hint) {
    if (!lb_valid) m_report.bad_encoding(ao_item, as_encoding, lb_hint);
    hint_outcome lo_hint;
    const number_result lo_result =
        m_hints ? m_session.number_in_batch(ls_name, hint_chooser(u"", m_hints, lo_hint))
                : m_session.number_in_batch(ls_name);
    m_report.add(ao_item, ls_name, lo_result);
    if (lo_hint.unmatched) {
      std::string ls_readings;
      for (const auto& ls_reading : lo_result.readings) ls_readings += (ls_readings.empty() ? "" : ", ") + u16_to_utf8(ls_reading);
      m_err << "zzh: " << u16_to_utf8(ao_item.kind) << " " << ao_item.number << ": the reading " << u16_to_utf8(lo_hint.hint)
            << " is not one of " << u16_to_utf8(lo_result.surname) << "'s (" << ls_readings << "); took "
            << u16_to_utf8(lo_result.reading) << '\n';
    }
    // The name is echoed as read (invalid bytes shown as U+FFFD), so every line is valid UTF-8.
    const std::string ls_shown = u16_to_utf8(ls_name);
    const std::string ls_number = u16_to_utf8(lo_result.number);
    // Only the JSON form shows the process text; tsv rows skip its conversion.
    const std::string ls_process = m_jsonl ? u16_to_utf8(lo_result.process) : std::string();
    m_writer.write({{"name", ls_shown}, {"number", ls_number}, {"process", ls_process, false}});
  }

  bool finish() { return m_writer.finish(); }
  const batch_report& report() const { return m_report; }

 private:
  session m_session;
  bool m_jsonl;
  const reading_hints* m_hints;
  std::ostream& m_err;
  row_writer m_writer;
  batch_report m_report;
};

int run_numbering(const number_options& options, const context& ctx) {
  reading_hints lo_hints;
  if (!load_reading_hints(options.readings, lo_hints, ctx)) return 2;
  auto lo_tables = open_tables(options.data_dir, ctx);
  if (!lo_tables) return 1;
  numbering lo_run(std::move(lo_tables), options, ctx, lo_hints.empty() ? nullptr : &lo_hints);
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
      lo_run.number(ls_line, batch_item{u"line", ++ll_count}, lb_valid, encoding_name(options.encoding), lb_hint);
  }
  const bool lb_written = lo_run.finish();
  if (options.summary || ctx.err_is_terminal) ctx.err << "zzh: " << u16_to_utf8(lo_run.report().summary()) << '\n';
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
  root.add_option("NAME", lo_options->names, "author names to number (default: one per line on standard input)");
  return {&root, [lo_options, &ctx] { return run_numbering(*lo_options, ctx); }, usage};
}

}  // namespace zzh::cli
