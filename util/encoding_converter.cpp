// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "util/encoding_converter.h"

#include <iconv.h>

#include <cerrno>

namespace zzh {

namespace {

const iconv_t no_iconv = reinterpret_cast<iconv_t>(-1);

iconv_t handle(void* converter) { return static_cast<iconv_t>(converter); }

// One step of iconv over what is left of the input, appended to out through a buffer. False when it
// stopped at a byte sequence that is not a character (EILSEQ) or at one the input ends inside
// (EINVAL); a full buffer (E2BIG) is only a pause.
bool convert_some(iconv_t converter, const char*& in, std::size_t& left, std::string& out) {
  char buffer[1 << 14];
  char* next = buffer;
  std::size_t room = sizeof buffer;
  // iconv's input is char** in POSIX, but it only reads through it.
  char* input = const_cast<char*>(in);
  const std::size_t result = iconv(converter, &input, &left, &next, &room);
  in = input;
  out.append(buffer, static_cast<std::size_t>(next - buffer));
  return result != static_cast<std::size_t>(-1) || errno == E2BIG;
}

}  // namespace

encoding_converter::encoding_converter(const char* to, const char* from) : m_iconv(iconv_open(to, from)) {}

encoding_converter::~encoding_converter() {
  if (known()) iconv_close(handle(m_iconv));
}

bool encoding_converter::known() const { return handle(m_iconv) != no_iconv; }

bool encoding_converter::convert_replacing(std::string_view bytes, std::string& out,
                                           std::string_view replacement) {
  out.clear();
  if (!known()) {
    keep_ascii(bytes, out, replacement);
    return false;
  }
  const iconv_t converter = handle(m_iconv);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  bool valid = true;
  const char* in = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    if (convert_some(converter, in, left, out)) continue;
    valid = false;
    out += replacement;
    ++in;
    --left;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  return valid;
}

bool encoding_converter::convert(std::string_view bytes, std::string& out, std::size_t& bad_at) {
  out.clear();
  bad_at = 0;
  if (!known()) return false;
  const iconv_t converter = handle(m_iconv);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  const char* in = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    if (convert_some(converter, in, left, out)) continue;
    bad_at = static_cast<std::size_t>(in - bytes.data());
    return false;
  }
  return true;
}

}  // namespace zzh
