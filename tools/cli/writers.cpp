// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/writers.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace zzh::cli {

namespace {

// Rows are collected and handed to the stream in pieces of about this size.
constexpr std::size_t buffer_size = 1u << 16;

}  // namespace

// The callback writes through the reference during parsing, so format must outlive app's parse; it
// keeps the caller's value when the option is absent.
void add_format_option(CLI::App& app, output_format& format) {
  app.add_option_function<std::string>(
         "--format",
         [&format](const std::string& as_name) {
           // The transform below has already turned a spelling such as "JSONL" into "jsonl", so an
           // exact comparison is enough.
           format = as_name == "jsonl" ? output_format::jsonl : output_format::tsv;
         },
         "output format: tsv (default) or jsonl")
      ->type_name("tsv|jsonl")
      ->transform(CLI::IsMember({"tsv", "jsonl"}, CLI::ignore_case).description(""));
}

row_writer::row_writer(std::ostream& out, output_format format) : m_out(out), m_format(format) {}

row_writer::~row_writer() { finish(); }

// JSON Lines output carries every field, in the order given; in_tsv matters only for tab-separated
// rows.
void append_row(std::string& ls_rows, output_format format, std::initializer_list<field> fields) {
  if (format == output_format::jsonl) {
    nlohmann::ordered_json lo_row;
    for (const auto& lo_field : fields) lo_row[std::string(lo_field.name)] = lo_field.value;
    ls_rows += lo_row.dump();
  } else {
    // A flag rather than an index, since leading fields may be skipped: with the first of three
    // left out, the row is "b\tc".
    bool lb_first = true;
    for (const auto& lo_field : fields) {
      if (!lo_field.in_tsv) continue;
      if (!lb_first) ls_rows += '\t';
      ls_rows += lo_field.value;
      lb_first = false;
    }
  }
  ls_rows += '\n';
}

void row_writer::write(std::initializer_list<field> fields) {
  append_row(m_buffer, m_format, fields);
  flush_full();
}

void row_writer::write_rows(std::string_view as_rows) {
  m_buffer += as_rows;
  flush_full();
}

void row_writer::flush_full() {
  // The whole buffer goes out at once, so it may exceed buffer_size by the last rows added;
  // exactly 65536 bytes still wait.
  if (m_buffer.size() > buffer_size) {
    m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
  }
}

bool row_writer::finish() {
  m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
  m_buffer.clear();
  // Flushing before the state is tested lets a failure in the stream's own buffer count too. A
  // repeated call, as from the destructor, writes no row twice because the buffer is empty by
  // then.
  m_out.flush();
  return static_cast<bool>(m_out);
}

}  // namespace zzh::cli
