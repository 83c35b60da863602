// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The tab-separated reader of both table files: it splits lines into fields and appends them as rows
// to a table_rows, decoding UTF-8 on the way (util/utf8_decoder.h) or taking UTF-16 text as it is.
// The format: one row per line, fields separated by one TAB each, in the definition's column order;
// a CR before the LF (or at the very end) belongs to the line end; a blank line is no row; a line
// with fewer fields gets empty values for the missing ones, extra fields are ignored; a number
// field is a decimal integer with an optional sign, surrounded by nothing but spaces, and anything
// else (or a value outside the signed 32-bit range) reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "data/table_rows.h"
#include "util/utf8_decoder.h"

namespace zzh {

class tsv_reader {
 public:
  /// Appends to the rows already held. Call finish() at the end, then rows.build_indexes().
  explicit tsv_reader(table_rows& rows) : m_rows(rows) {}

  /// Room for a file of `bytes` bytes at once; reading works without it.
  void reserve(std::size_t bytes);
  /// The next piece of a UTF-8 file, cut anywhere (a byte-order mark at the start is skipped;
  /// invalid bytes become U+FFFD).
  void read_utf8(std::string_view piece);
  /// The next piece of UTF-16 text, cut anywhere.
  void read_text(std::u16string_view piece);
  /// The end of the file: a last line without line feed is a row too.
  void finish();

 private:
  struct field_writer;

  table_rows& m_rows;
  utf8_decoder m_decoder;
  std::size_t m_column = 0;  // the column of the field being read
};

/// A number field's value: a decimal integer with an optional sign, surrounded by nothing but
/// spaces; anything else, or a value outside the signed 32-bit range, is 0.
std::int32_t parse_number_field(std::u16string_view field);

/// Reads a whole UTF-8 stream into rows in pieces (`size_hint`: its size when known, else 0) and
/// builds the indexes. False when the stream fails while reading; the rows are then incomplete.
bool read_tsv(std::istream& in, table_rows& rows, std::size_t size_hint);

/// Reads the bytes of a whole UTF-8 file, decoded while they are split, into rows and builds the
/// indexes.
void read_tsv_utf8(std::string_view bytes, table_rows& rows);

/// Reads UTF-16 text into rows and builds the indexes.
void read_tsv_text(std::u16string_view text, table_rows& rows);

}  // namespace zzh
