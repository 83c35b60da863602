// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Reading a batch's input line by line in its encoding (UTF-8, or GB18030 as Chinese Windows
// programs save text, converted with iconv), with the --encoding option that picks one.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "util/encoding_converter.h"

namespace CLI {
class App;
}

namespace zzh::cli {

enum class input_encoding { utf8, gb18030 };

/// Adds --encoding utf-8|gb18030 (default utf-8) to app, stored in encoding.
void add_encoding_option(CLI::App& app, input_encoding& encoding);

/// The encoding's name as messages give it: "UTF-8" or "GB18030".
std::u16string_view encoding_name(input_encoding encoding);

/// Converts UTF-8 bytes to UTF-16, bad bytes as U+FFFD; `valid` tells whether there were none.
std::u16string utf8_line(std::string_view bytes, bool& valid);

/// Reads lines from a stream: each line without its line feed and one carriage return before it
/// (nothing else is removed; an empty line is a line), converted to UTF-16.
class line_reader {
 public:
  line_reader(std::istream& in, input_encoding encoding);
  line_reader(const line_reader&) = delete;
  line_reader& operator=(const line_reader&) = delete;

  /// The next line into `line`; `valid` is false when some of its bytes were not valid in the
  /// encoding (each bad byte read as U+FFFD). False at the end of the input.
  bool next(std::u16string& line, bool& valid);
  /// The next line's bytes as they are (without its line feed and one carriage return before it),
  /// not converted: for a batch whose workers convert UTF-8 lines. False at the end of the input.
  /// A line longer than typed_line_limit is cut while it is read: its first bytes, up to the end of
  /// the last whole character, which are more than the batch numbers (so that it is refused as
  /// over the limit), and the rest skipped.
  bool next_bytes(std::string& bytes);

 private:
  std::size_t whole_characters(std::size_t size) const;

  std::istream& m_in;
  input_encoding m_encoding;
  std::unique_ptr<encoding_converter> m_gb18030;
  std::string m_bytes;
  std::string m_utf8;
  std::string m_buffer;  // a line read up to typed_line_limit
};

}  // namespace zzh::cli
