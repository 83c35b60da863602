// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "cli/writers.h"

#include <nlohmann/json.hpp>
#include <utf8.h>

#include "cli/command_line.h"
#include "util/json_text.h"

namespace zzh::cli {

namespace {

// Rows are collected and handed to the stream in pieces of about this size.
constexpr std::size_t buffer_size = 1u << 16;

}  // namespace

void add_format_option(CLI::App& app, output_format& format) {
  add_word_option(app, "--format", "output format: tsv (default) or jsonl", "tsv|jsonl", {"tsv", "jsonl"},
                  [&format](const std::string& name) {
                    format = name == "jsonl" ? output_format::jsonl : output_format::tsv;
                  });
}

row_writer::row_writer(std::ostream& out, output_format format) : m_out(out), m_format(format) {}

row_writer::~row_writer() { finish(); }

void append_row(std::string& rows, output_format format, std::initializer_list<field> fields) {
  if (format == output_format::jsonl) {
    // Written as text, the bytes the JSON library's dump() gave for the same object; no tree per row.
    rows += '{';
    bool first = true;
    for (const auto& field : fields) {
      // A value that is not UTF-8 fails as it always did, with the JSON library's own error.
      if (!utf8::is_valid(field.value.begin(), field.value.end()))
        (void)nlohmann::json(std::string(field.value)).dump();
      if (!first) rows += ',';
      append_json_string(rows, field.name);
      rows += ':';
      append_json_string(rows, field.value);
      first = false;
    }
    rows += '}';
  } else {
    bool first = true;
    for (const auto& field : fields) {
      if (!field.in_tsv) continue;
      if (!first) rows += '\t';
      rows += field.value;
      first = false;
    }
  }
  rows += '\n';
}

void row_writer::write(std::initializer_list<field> fields) {
  append_row(m_buffer, m_format, fields);
  flush_full();
}

void row_writer::write_rows(std::string_view rows) {
  m_buffer += rows;
  flush_full();
}

void row_writer::flush_full() {
  if (m_buffer.size() > buffer_size) {
    m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
  }
}

bool row_writer::finish() {
  m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
  m_buffer.clear();
  m_out.flush();
  return static_cast<bool>(m_out);
}

}  // namespace zzh::cli
