// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "util/text_utils.h"

#include <cstdint>
#include <type_traits>

#include "util/utf8_decoder.h"

namespace zzh {

namespace {

// The replace-all loop. Searching again from position 1 after each replacement finds exactly what a
// search from just before the replacement finds: the text before the found position held no
// occurrence, so a new one must overlap the inserted text, starting at most (search length - 1) code
// units before it. Restarting there gives the same text in linear passes.
std::u16string replace_loop(std::u16string text, const std::u16string& from, const std::u16string& to,
                            bool one_pass) {
  if (from.empty()) return text;
  // A replacement holding its own search text would be found again for ever; one pass is the only
  // terminating reading of such a call, and the system's own calls never make one.
  one_pass = one_pass || to.find(from) != std::u16string::npos;
  // A longer search text can also be formed again by a replacement at least as long as it together
  // with its neighbours ("aab" with "ab" -> "bbaa" never ends). Only such calls may run on; a call that
  // shortens the text, or removes one code unit that the replacement lacks, always ends. The system's
  // calls are all of those kinds; a call that has not ended after this many replacements is done as
  // one pass instead.
  const bool may_run_on = !one_pass && from.size() > 1 && to.size() >= from.size();
  const std::size_t budget = may_run_on ? 8 * text.size() + 64 : 0;
  const std::u16string source = may_run_on ? text : std::u16string();
  std::size_t replacements = 0;
  std::size_t search_from = 0;
  for (;;) {
    const std::size_t pos = text.find(from, search_from);
    if (pos == std::u16string::npos) return text;
    if (may_run_on && ++replacements > budget) return replace_loop(source, from, to, true);
    // A longer search text is replaced whole: replacing only its first code unit could grow the
    // text without end ("ab" -> "xa" keeps recreating "ab").
    text.replace(pos, from.size(), to);
    if (one_pass) {
      search_from = pos + to.size();
    } else {
      search_from = pos >= from.size() - 1 ? pos - (from.size() - 1) : 0;
    }
  }
}

bool is_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::u16string replace_all(std::u16string text, const std::u16string& from, const std::u16string& to) {
  return replace_loop(std::move(text), from, to, false);
}

std::u16string utf8_to_u16(std::string_view utf8) {
  // A byte never makes more than one code unit (four bytes make two), and a cut character at the end
  // makes one U+FFFD of at least one byte.
  std::u16string out(utf8.size(), u'\0');
  struct unit_writer {
    char16_t* m_out;
    void put(char16_t c) { *m_out++ = c; }
  } writer{out.data()};
  utf8_decoder decoder;
  decoder.decode(utf8, writer);
  decoder.finish(writer);
  out.resize(static_cast<std::size_t>(writer.m_out - out.data()));
  return out;
}

std::string u16_to_utf8(std::u16string_view text) {
  // At most three bytes per code unit (a surrogate pair makes four bytes of two units).
  std::string out(text.size() * 3, '\0');
  char* next = out.data();
  const auto put = [&next](char32_t c) {
    if (c < 0x80) {
      *next++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *next++ = static_cast<char>(0xC0 | (c >> 6));
      *next++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *next++ = static_cast<char>(0xE0 | (c >> 12));
      *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *next++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *next++ = static_cast<char>(0xF0 | (c >> 18));
      *next++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *next++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *next++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      *next++ = static_cast<char>(c);
    } else if (!is_surrogate(c)) {
      put(c);
    } else if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      put(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      put(0xFFFD);
    }
  }
  out.resize(static_cast<std::size_t>(next - out.data()));
  return out;
}

std::size_t utf8_size(std::u16string_view text) {
  // One byte per unit, one more from U+0080 and another from U+0800 (a loop the compiler turns into
  // vector code); a surrogate unit counts three, as the U+FFFD of a lone one does, and a pair's four
  // bytes are its two units' six less two.
  std::size_t size = text.size();
  std::uint32_t surrogates = 0;
  for (const char16_t c : text) {
    size += static_cast<std::size_t>(c >= 0x80) + static_cast<std::size_t>(c >= 0x800);
    surrogates += static_cast<std::uint32_t>((c & 0xF800) == 0xD800);
  }
  if (surrogates > 0)
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
      if (text[i] >= 0xD800 && text[i] <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        size -= 2;
        ++i;
      }
  return size;
}

std::string u16_to_utf8_keeping_lone_surrogates(std::u16string_view text) {
  std::string out;
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!is_surrogate(c)) continue;
    if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      continue;
    }
    out += u16_to_utf8(text.substr(run, i - run));
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    run = i + 1;
  }
  return out + u16_to_utf8(text.substr(run));
}

std::filesystem::path path_from_utf8(std::string_view utf8) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>) {
    // The library's own conversion throws on bytes that are not UTF-8 (an argument that held a lone
    // surrogate); the core's decoder reads them as U+FFFD. A byte-order mark is part of the name.
    std::wstring wide;
    struct unit_writer {
      std::wstring& m_wide;
      void put(char16_t c) { m_wide += static_cast<wchar_t>(c); }
    } writer{wide};
    utf8_decoder decoder(false);
    decoder.decode(utf8, writer);
    decoder.finish(writer);
    return std::filesystem::path(wide);
  } else {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
  }
}

std::filesystem::path path_from_u16(std::u16string_view text) { return path_from_utf8(u16_to_utf8(text)); }

std::string utf8_of_path(const std::filesystem::path& path) {
  if constexpr (std::is_same_v<std::filesystem::path::value_type, wchar_t>) {
    // The library's own conversion throws on a lone surrogate, which a Windows name may hold.
    const auto& wide = path.native();
    return u16_to_utf8(std::u16string(wide.begin(), wide.end()));
  } else {
    const std::u8string u8 = path.u8string();
    return std::string(u8.begin(), u8.end());
  }
}

std::u16string u16_of_path(const std::filesystem::path& path) { return utf8_to_u16(utf8_of_path(path)); }

std::u16string trim_spaces(std::u16string_view text) {
  const auto first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = text.find_last_not_of(u' ');
  return std::u16string(text.substr(first, last - first + 1));
}

namespace {
// ASCII and Latin-1 letters; U+00D7 and U+00F7 are signs, and U+00DF/U+00FF have no Latin-1 pair.
bool is_latin1_lower(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7); }
bool is_latin1_upper(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
}  // namespace

std::u16string to_upper(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    if (is_latin1_lower(c)) c = static_cast<char16_t>(c - 0x20);
  return out;
}

std::u16string to_lower(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out)
    if (is_latin1_upper(c)) c = static_cast<char16_t>(c + 0x20);
  return out;
}

std::string count_text(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace zzh
