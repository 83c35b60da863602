// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/line_reader.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <utf8.h>

#include "util/text_utils.h"

namespace zzh::cli {

namespace {

const iconv_t no_iconv = reinterpret_cast<iconv_t>(-1);
constexpr std::string_view replacement_utf8 = "\xEF\xBF\xBD";

}  // namespace

void add_encoding_option(CLI::App& app, input_encoding& encoding) {
  app.add_option_function<std::string>(
         "--encoding",
         [&encoding](const std::string& as_name) {
           encoding = as_name == "gb18030" ? input_encoding::gb18030 : input_encoding::utf8;
         },
                 "encoding of standard input: utf-8 (default), or gb18030 for text saved by Chinese "
                 "Windows programs")
      ->type_name("utf-8|gb18030")
      ->transform(CLI::IsMember({"utf-8", "utf8", "gb18030"}, CLI::ignore_case).description(""));
}

std::u16string_view encoding_name(input_encoding encoding) {
  return encoding == input_encoding::gb18030 ? u"GB18030" : u"UTF-8";
}

std::u16string utf8_line(std::string_view as_bytes, bool& lb_valid) {
  lb_valid = utf8::is_valid(as_bytes.begin(), as_bytes.end());
  return utf8_to_u16(as_bytes);
}

line_reader::line_reader(std::istream& in, input_encoding encoding) : m_in(in), m_encoding(encoding) {
  // GB18030 maps every Unicode code point, so iconv's UTF-8 side never refuses a character.
  if (m_encoding == input_encoding::gb18030) m_iconv = iconv_open("UTF-8", "GB18030");
}

line_reader::~line_reader() {
  if (m_iconv != no_iconv) iconv_close(m_iconv);
}

bool line_reader::next(std::u16string& ls_line, bool& lb_valid) {
  // Bytes 0x0A and 0x0D never occur inside a GB18030 character (its second and fourth bytes are
  // 0x30 and above), so lines split the same way in both encodings.
  if (!std::getline(m_in, m_bytes)) return false;
  if (!m_bytes.empty() && m_bytes.back() == '\r') m_bytes.pop_back();
  ls_line = m_encoding == input_encoding::gb18030 ? gb18030_line(lb_valid) : utf8_line(m_bytes, lb_valid);
  return true;
}

std::u16string line_reader::gb18030_line(bool& lb_valid) {
  lb_valid = m_iconv != no_iconv;
  m_utf8.clear();
  if (m_iconv == no_iconv) {
    // No converter in this C library: every byte outside ASCII is unreadable.
    for (const char c : m_bytes)
      m_utf8 += static_cast<unsigned char>(c) < 0x80 ? std::string_view(&c, 1) : replacement_utf8;
    return utf8_to_u16(m_utf8);
  }
  iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
  char* lp_in = m_bytes.data();
  std::size_t ll_in = m_bytes.size();
  char lp_chunk[4096];
  while (ll_in > 0) {
    char* lp_out = lp_chunk;
    std::size_t ll_out = sizeof lp_chunk;
    const std::size_t ll_done = iconv(m_iconv, &lp_in, &ll_in, &lp_out, &ll_out);
    m_utf8.append(lp_chunk, static_cast<std::size_t>(lp_out - lp_chunk));
    if (ll_done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ (a byte sequence that is no character) or EINVAL (the line ends inside one): the
    // first byte is unreadable; conversion goes on after it.
    lb_valid = false;
    m_utf8 += replacement_utf8;
    ++lp_in;
    --ll_in;
    iconv(m_iconv, nullptr, nullptr, nullptr, nullptr);
  }
  return utf8_to_u16(m_utf8);
}

}  // namespace zzh::cli
