// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "zzh/line_reader.h"

#include <utf8.h>

#include "cli/command_line.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";

}  // namespace

void add_encoding_option(CLI::App& app, input_encoding& encoding) {
  add_word_option(app, "--encoding",
                  "encoding of standard input: utf-8 (default), or gb18030 for text saved by Chinese "
                  "Windows programs",
                  "utf-8|gb18030", {"utf-8", "utf8", "gb18030"}, [&encoding](const std::string& name) {
                    encoding = name == "gb18030" ? input_encoding::gb18030 : input_encoding::utf8;
                  });
}

std::u16string_view encoding_name(input_encoding encoding) {
  return encoding == input_encoding::gb18030 ? u"GB18030" : u"UTF-8";
}

std::u16string utf8_line(std::string_view bytes, bool& valid) {
  valid = utf8::is_valid(bytes.begin(), bytes.end());
  return utf8_to_u16(bytes);
}

line_reader::line_reader(std::istream& in, input_encoding encoding) : m_in(in), m_encoding(encoding) {
  // GB18030 maps every Unicode code point, so the UTF-8 side never refuses a character.
  if (m_encoding == input_encoding::gb18030)
    m_gb18030 = std::make_unique<encoding_converter>("UTF-8", "GB18030");
}

bool line_reader::next(std::u16string& line, bool& valid) {
  // Bytes 0x0A and 0x0D never occur inside a GB18030 character (its second and fourth bytes are
  // 0x30 and above), so lines split the same way in both encodings.
  if (!next_bytes(m_bytes)) return false;
  if (!m_gb18030) {
    line = utf8_line(m_bytes, valid);
    return true;
  }
  // An unreadable byte (or a line ending inside a character) is read as U+FFFD and the line goes
  // on after it; without a converter in this C library every byte outside ASCII is unreadable.
  valid = m_gb18030->convert_replacing(m_bytes, m_utf8, replacement_utf8);
  line = utf8_to_u16(m_utf8);
  return true;
}

bool line_reader::next_bytes(std::string& bytes) {
  if (!std::getline(m_in, bytes)) return false;
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  return true;
}

}  // namespace zzh::cli
