// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "zzh/line_reader.h"

#include <utf8.h>

#include <limits>

#include "cli/command_line.h"
#include "engine/session.h"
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
  // One byte more than the limit, so that a line over it is told from one at it.
  m_buffer.resize(typed_line_limit + 2);
  m_in.getline(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
  auto size = static_cast<std::size_t>(m_in.gcount());
  if (m_in.fail() && !m_in.eof() && !m_in.bad() && size == m_buffer.size() - 1) {
    // No line feed within the limit: the line's start is kept, the rest goes unread into memory.
    m_in.clear();
    m_in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    bytes.assign(m_buffer.data(), whole_characters(size));
    return true;
  }
  if (size == 0 && m_in.fail()) return false;
  // gcount counts the line feed taken, which getline does not store.
  if (!m_in.eof()) --size;
  bytes.assign(m_buffer.data(), size);
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  return true;
}

// How many of the buffer's first `size` bytes end with a whole character of the encoding: a line
// cut in a character must not read as one that is not valid.
std::size_t line_reader::whole_characters(std::size_t size) const {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(m_buffer[i]); };
  if (m_encoding == input_encoding::utf8) {
    std::size_t start = size;
    while (start > 0 && size - start < 4 && (byte(start - 1) & 0xC0) == 0x80) --start;
    if (start == 0) return size;
    const unsigned char lead = byte(start - 1);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start - 1 + length > size ? start - 1 : size;
  }
  // GB18030 is read from the start: a byte of 0x81 and above begins a character of two bytes, or of
  // four when a digit follows it.
  std::size_t at = 0;
  while (at < size) {
    const std::size_t length = byte(at) < 0x81 ? 1 : at + 1 < size && byte(at + 1) >= '0' && byte(at + 1) <= '9' ? 4 : 2;
    if (at + length > size) break;
    at += length;
  }
  return at;
}

}  // namespace zzh::cli
