// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The output writers every batch command shares: one row per item, as tab-separated values or as
// JSON lines, buffered, with the --format option that picks one.
#pragma once

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace zzh::cli {

enum class output_format { tsv, jsonl };

/// Adds --format tsv|jsonl (default tsv) to app, stored in format.
void add_format_option(CLI::App& app, output_format& format);

/// One field of a row: its JSON key, its UTF-8 value, and whether the TSV form shows it too.
struct field {
  std::string_view name;
  std::string_view value;
  bool in_tsv = true;
};

/// Appends one row to `rows` in the form of format, exactly as row_writer::write writes it.
void append_row(std::string& rows, output_format format, std::initializer_list<field> fields);

/// Writes rows to out: tsv the values of the fields shown in TSV, joined by tabs, as they are;
/// jsonl one object with every field in order. Each row ends with a line feed.
class row_writer {
 public:
  row_writer(std::ostream& out, output_format format);
  ~row_writer();
  row_writer(const row_writer&) = delete;
  row_writer& operator=(const row_writer&) = delete;

  /// Appends one row. Values must be valid UTF-8 (the JSON form throws otherwise, with the JSON
  /// library's error).
  void write(std::initializer_list<field> fields);
  /// Appends rows made by append_row with this writer's format.
  void write_rows(std::string_view rows);
  /// Writes what is buffered and flushes out; false when out has failed.
  bool finish();

 private:
  void flush_full();

  std::ostream& m_out;
  output_format m_format;
  std::string m_buffer;
};

}  // namespace zzh::cli
