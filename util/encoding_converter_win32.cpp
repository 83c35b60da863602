// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The converter on Windows: through UTF-16 with the system's code pages (MultiByteToWideChar,
// WideCharToMultiByte), as iconv does on the others. The system converts a whole text or refuses
// it without saying where, so the text is cut into the byte sequences its encoding's structure
// allows (one character each) and converted in long runs; a run the system refuses is converted
// again one sequence at a time, which finds the first bad byte as iconv does. GB18030's four-byte
// sequences are read here, not by the system: those inside the Basic Multilingual Plane by the table
// of runs made from iconv when the program is built (gb18030_ranges.py), so that they read as on
// Linux (code page 54936 need not read each as iconv does, and GBK's 936, which Wine 8 reads GB18030
// through, has none of them), and those beyond it by their order from U+10000. The few two-byte
// characters that GBK keeps in the Private Use Area (vertical forms, those GB18030-2005 moved out of
// it) read as private characters under Wine; none of them is a character that a number is formed
// from.

#include <windows.h>

#include <algorithm>
#include <string>

#include "util/encoding_converter.h"
#include "util/gb18030_four_byte_runs.h"

namespace zzh {

namespace {

constexpr unsigned utf8_code_page = CP_UTF8;
constexpr unsigned gb18030_code_page = 54936;
constexpr unsigned gbk_code_page = 936;
// No code page of Windows: GB18030 through GBK, on a system that lacks 54936.
constexpr unsigned gb18030_over_gbk = 0x10000 + gbk_code_page;

unsigned code_page_of(std::string_view name) {
  if (name == "UTF-8") return utf8_code_page;
  if (name == "GB18030") return IsValidCodePage(gb18030_code_page) ? gb18030_code_page : gb18030_over_gbk;
  if (name == "GBK") return gbk_code_page;
  return 0;
}

bool is_gb18030(unsigned code_page) { return code_page == gb18030_code_page || code_page == gb18030_over_gbk; }

// GB18030's four-byte characters from 90 30 81 30 on are U+10000 onwards, one after another.
constexpr unsigned long first_supplementary_index = 189000;  // the index of 90 30 81 30
unsigned long four_byte_index(std::string_view bytes) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned long>(static_cast<unsigned char>(bytes[i])); };
  return (((b(0) - 0x81) * 10 + (b(1) - 0x30)) * 126 + (b(2) - 0x81)) * 10 + (b(3) - 0x30);
}

// Appends the UTF-16 of a piece in a system code page; false when the system refuses a byte of it.
bool append_wide(unsigned code_page, std::string_view piece, std::wstring& wide) {
  if (piece.empty()) return true;
  const int size = static_cast<int>(piece.size());
  const int units = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, piece.data(), size, nullptr, 0);
  if (units <= 0) return false;
  const std::size_t old_size = wide.size();
  wide.resize(old_size + static_cast<std::size_t>(units));
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, piece.data(), size, wide.data() + old_size, units);
  return true;
}

// Appends the bytes of UTF-16 text in a system code page; false when it has no character for one.
bool append_narrow(unsigned code_page, std::wstring_view wide, std::string& out) {
  if (wide.empty()) return true;
  // UTF-8 and GB18030 hold every character; GBK says when it had to put its default character.
  BOOL defaulted = FALSE;
  BOOL* defaulted_flag = code_page == gbk_code_page ? &defaulted : nullptr;
  const DWORD flags = code_page == utf8_code_page ? WC_ERR_INVALID_CHARS
                      : code_page == gbk_code_page ? WC_NO_BEST_FIT_CHARS : 0;
  const int units = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(code_page, flags, wide.data(), units, nullptr, 0, nullptr, defaulted_flag);
  if (length <= 0 || defaulted) return false;
  const std::size_t old_size = out.size();
  out.resize(old_size + static_cast<std::size_t>(length));
  WideCharToMultiByte(code_page, flags, wide.data(), units, out.data() + old_size, length, nullptr, nullptr);
  return true;
}

// The character of a four-byte GB18030 sequence appended; false when it stands for none.
bool append_four_byte(std::string_view four, std::wstring& wide) {
  const unsigned long index = four_byte_index(four);
  if (index < gb18030::four_byte_plane_count) {
    const auto after = std::upper_bound(
        std::begin(gb18030::four_byte_runs), std::end(gb18030::four_byte_runs), index,
        [](unsigned long wanted, const gb18030::four_byte_run& run) { return wanted < run.first_index; });
    const gb18030::four_byte_run& run = *(after - 1);
    if (run.first_code == 0) return false;
    wide += static_cast<wchar_t>(run.first_code + (index - run.first_index));
    return true;
  }
  if (index < first_supplementary_index || index >= first_supplementary_index + 0x100000) return false;
  const unsigned long offset = index - first_supplementary_index;
  wide += static_cast<wchar_t>(0xD800 + (offset >> 10));
  wide += static_cast<wchar_t>(0xDC00 + (offset & 0x3FF));
  return true;
}

// GB18030: the one- and two-byte runs by the system's code page (54936, or GBK's 936), the
// four-byte characters here.
bool append_wide_gb18030(unsigned two_byte_code_page, std::string_view piece, std::wstring& wide) {
  std::size_t run = 0, at = 0;
  while (at < piece.size()) {
    const unsigned char lead = static_cast<unsigned char>(piece[at]);
    const bool four = lead >= 0x81 && at + 1 < piece.size() && piece[at + 1] >= '0' && piece[at + 1] <= '9';
    if (!four) {
      at += lead < 0x80 ? 1 : 2;
      continue;
    }
    if (!append_wide(two_byte_code_page, piece.substr(run, at - run), wide) || at + 4 > piece.size() ||
        !append_four_byte(piece.substr(at, 4), wide))
      return false;
    at += 4;
    run = at;
  }
  return append_wide(two_byte_code_page, piece.substr(run), wide);
}

bool append_narrow_gb18030_over_gbk(std::wstring_view wide, std::string& out) {
  std::size_t run = 0;
  for (std::size_t at = 0; at < wide.size(); ++at) {
    const wchar_t unit = wide[at];
    if (unit < 0xD800 || unit > 0xDBFF || at + 1 == wide.size()) continue;
    if (!append_narrow(gbk_code_page, wide.substr(run, at - run), out)) return false;
    unsigned long index = first_supplementary_index +
                          ((static_cast<unsigned long>(unit) - 0xD800) << 10) + (wide[at + 1] - 0xDC00);
    char four[4];
    four[3] = static_cast<char>(0x30 + index % 10), index /= 10;
    four[2] = static_cast<char>(0x81 + index % 126), index /= 126;
    four[1] = static_cast<char>(0x30 + index % 10), index /= 10;
    four[0] = static_cast<char>(0x81 + index);
    out.append(four, 4);
    run = ++at + 1;
  }
  return append_narrow(gbk_code_page, wide.substr(run), out);
}

bool between(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

// The length of the byte sequence at `at` that could be one character of the encoding; 0 when the
// byte there starts none (a byte that is no lead, a sequence cut by the wrong byte or by the end).
std::size_t sequence_length(unsigned code_page, std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
  const std::size_t left = bytes.size() - at;
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (code_page == utf8_code_page) {
    const std::size_t length = between(lead, 0xC2, 0xDF) ? 2 : between(lead, 0xE0, 0xEF) ? 3
                               : between(lead, 0xF0, 0xF4) ? 4 : 0;
    if (length == 0 || left < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
      if (!between(byte(i), 0x80, 0xBF)) return 0;
    return length;
  }
  // GB18030 and GBK: a lead byte 81-FE, then a second byte 40-7E or 80-FE; GB18030's four-byte
  // characters have a digit second and fourth and a lead-range third.
  if (!between(lead, 0x81, 0xFE) || left < 2) return 0;
  const unsigned char second = byte(1);
  if (between(second, 0x40, 0x7E) || between(second, 0x80, 0xFE)) return 2;
  if (!is_gb18030(code_page) || !between(second, 0x30, 0x39) || left < 4) return 0;
  return between(byte(2), 0x81, 0xFE) && between(byte(3), 0x30, 0x39) ? 4 : 0;
}

// Appends the conversion of a piece of text to out; false, with out as it was, when a byte of it
// is refused or the target encoding has no character for one of its characters.
bool append_converted(unsigned from, unsigned to, std::string_view piece, std::string& out) {
  std::wstring wide;
  const bool read = from == gb18030_code_page  ? append_wide_gb18030(gb18030_code_page, piece, wide)
                    : from == gb18030_over_gbk ? append_wide_gb18030(gbk_code_page, piece, wide)
                                               : append_wide(from, piece, wide);
  if (!read) return false;
  const std::size_t old_size = out.size();
  const bool written = to == gb18030_over_gbk ? append_narrow_gb18030_over_gbk(wide, out)
                                              : append_narrow(to, wide, out);
  if (!written) out.resize(old_size);
  return written;
}

// Converts bytes into out from the start; stops at the first byte that starts no convertible
// character, whose offset it returns (bytes.size() when every byte was converted). With
// replacement non-null, such a byte is replaced instead and conversion goes on after it.
std::size_t convert_from(unsigned from, unsigned to, std::string_view bytes, std::string& out,
                         const std::string_view* replacement, bool& replaced) {
  constexpr std::size_t run_size = 1 << 16;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t start = at;
    std::size_t end = at;
    while (end < bytes.size() && end - start < run_size) {
      const std::size_t length = sequence_length(from, bytes, end);
      if (length == 0) break;
      end += length;
    }
    if (end > start && append_converted(from, to, bytes.substr(start, end - start), out)) {
      at = end;
      continue;
    }
    // One sequence at a time over the refused run, up to the first one refused alone.
    while (at < end) {
      const std::size_t length = sequence_length(from, bytes, at);
      if (!append_converted(from, to, bytes.substr(at, length), out)) break;
      at += length;
    }
    if (at == end && end > start) continue;
    if (replacement == nullptr) return at;
    replaced = true;
    out += *replacement;
    ++at;
  }
  return bytes.size();
}

}  // namespace

encoding_converter::encoding_converter(const char* to, const char* from)
    : m_from_code_page(code_page_of(from)), m_to_code_page(code_page_of(to)) {
  const auto system_has = [](unsigned code_page) { return code_page == gb18030_over_gbk || IsValidCodePage(code_page); };
  if (m_from_code_page != 0 && !system_has(m_from_code_page)) m_from_code_page = 0;
  if (m_to_code_page != 0 && !system_has(m_to_code_page)) m_to_code_page = 0;
}

encoding_converter::~encoding_converter() = default;

bool encoding_converter::known() const { return m_from_code_page != 0 && m_to_code_page != 0; }

bool encoding_converter::convert_replacing(std::string_view bytes, std::string& out,
                                           std::string_view replacement) {
  out.clear();
  if (!known()) {
    keep_ascii(bytes, out, replacement);
    return false;
  }
  bool replaced = false;
  convert_from(m_from_code_page, m_to_code_page, bytes, out, &replacement, replaced);
  return !replaced;
}

bool encoding_converter::convert(std::string_view bytes, std::string& out, std::size_t& bad_at) {
  out.clear();
  bad_at = 0;
  if (!known()) return false;
  bool replaced = false;
  const std::size_t stopped = convert_from(m_from_code_page, m_to_code_page, bytes, out, nullptr, replaced);
  if (stopped == bytes.size()) return true;
  bad_at = stopped;
  return false;
}

}  // namespace zzh
