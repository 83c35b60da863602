// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh [NAME ...]: numbers each name given, or each line of standard input, through one session.

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/session.h"
#include "tools/cli/commands.h"
#include "tools/cli/tables.h"
#include "tools/cli/writers.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

constexpr const char* usage = R"(Numbering:
  zzh [--data DIR] [--format tsv|jsonl] [NAME ...]
  numbers each NAME, or each line of standard input when no NAME is given (UTF-8; the line's
  trailing CR/LF is removed, nothing else; an empty line is a name too). The tables are
  DIR/wincon.dll and DIR/chinaword.txt (DIR: the folder of this program). tsv prints
  "name<TAB>number" (an empty number when none is found); jsonl prints one object per name
  with "name", "number" and "process" (the engine's process text, one line per step).
  A polyphonic surname takes its first reading in the table; the process text says so.
  Put -- before names that start with '-' or read like a subcommand.
)";

struct number_options {
  std::string data_dir;
  output_format format = output_format::tsv;
  std::vector<std::string> names;
};

class numbering {
 public:
  numbering(std::shared_ptr<const loaded_tables> tables, const number_options& options, const context& ctx)
      : m_session(std::move(tables)), m_writer(ctx.out, options.format), m_err(ctx.err) {}

  void number(const std::string& ls_name_utf8) {
    ++m_count;
    const std::u16string ls_name = utf8_to_u16(ls_name_utf8);
    const number_result lo_result = m_session.number_in_batch(ls_name);
    if (lo_result.over_limit)
      m_err << "zzh: name " << m_count << ": more than " << batch_length_limit
            << " Chinese characters after preparation; not numbered\n";
    // The name is echoed as read (invalid bytes shown as U+FFFD), so every line is valid UTF-8.
    const std::string ls_shown = u16_to_utf8(ls_name);
    const std::string ls_number = u16_to_utf8(lo_result.number);
    const std::string ls_process = u16_to_utf8(lo_result.process);
    m_writer.write({{"name", ls_shown}, {"number", ls_number}, {"process", ls_process, false}});
  }

  bool finish() { return m_writer.finish(); }

 private:
  session m_session;
  row_writer m_writer;
  std::ostream& m_err;
  long m_count = 0;
};

int run_numbering(const number_options& options, const context& ctx) {
  auto lo_tables = open_tables(options.data_dir, ctx);
  if (!lo_tables) return 1;
  numbering lo_run(std::move(lo_tables), options, ctx);
  if (!options.names.empty()) {
    for (const auto& ls_name : options.names) lo_run.number(ls_name);
  } else {
    std::string ls_line;
    while (std::getline(ctx.in, ls_line)) {
      if (!ls_line.empty() && ls_line.back() == '\r') ls_line.pop_back();
      lo_run.number(ls_line);
    }
  }
  return lo_run.finish() ? 0 : 1;
}

}  // namespace

command add_number_command(CLI::App& root, const context& ctx) {
  auto lo_options = std::make_shared<number_options>();
  add_data_option(root, lo_options->data_dir);
  add_format_option(root, lo_options->format);
  root.add_option("NAME", lo_options->names, "author names to number (default: one per line on standard input)");
  return {&root, [lo_options, &ctx] { return run_numbering(*lo_options, ctx); }, usage};
}

}  // namespace zzh::cli
