// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "util/text_utils.h"

#include "util/utf8_decoder.h"

namespace zzh {

namespace {

// The replace-all loop of both helpers. Searching again from position 1 after each replacement
// finds exactly what a search from just before the replacement finds: the text before the found
// position held no occurrence, so a new one must overlap the inserted text, starting at most
// (search length - 1) code units before it. Restarting there gives the same text in linear passes.
std::u16string replace_all(std::u16string ls_text, const std::u16string& ls_from, const std::u16string& ls_to,
                           std::size_t li_replaced_length, bool lb_one_pass) {
  if (ls_from.empty()) return ls_text;
  // A replacement holding its own search text would be found again for ever; one pass is the only
  // terminating reading of such a call, and the system's own calls never make one.
  lb_one_pass = lb_one_pass || ls_to.find(ls_from) != std::u16string::npos;
  // A longer search text can also be formed again by a replacement at least as long as it together
  // with its neighbours ("aab" with "ab" -> "bbaa" never ends). Only such calls may run on; a call that
  // shortens the text, or removes one code unit that the replacement lacks, always ends. The system's
  // calls are all of those kinds; a call that has not ended after this many replacements is done as
  // one pass instead.
  const bool lb_may_run_on = !lb_one_pass && ls_from.size() > 1 && ls_to.size() >= ls_from.size();
  const std::size_t li_budget = lb_may_run_on ? 8 * ls_text.size() + 64 : 0;
  const std::u16string ls_source = lb_may_run_on ? ls_text : std::u16string();
  std::size_t li_replacements = 0;
  std::size_t li_from = 0;
  for (;;) {
    const std::size_t li_pos = ls_text.find(ls_from, li_from);
    if (li_pos == std::u16string::npos) return ls_text;
    if (lb_may_run_on && ++li_replacements > li_budget)
      return replace_all(ls_source, ls_from, ls_to, li_replaced_length, true);
    ls_text.replace(li_pos, li_replaced_length, ls_to);
    if (lb_one_pass) {
      li_from = li_pos + ls_to.size();
    } else {
      li_from = li_pos >= ls_from.size() - 1 ? li_pos - (ls_from.size() - 1) : 0;
    }
  }
}

bool is_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

std::u16string uf_replace_str(std::u16string str_source, const std::u16string& str_rplsrc,
                              const std::u16string& str_rpldec) {
  return replace_all(std::move(str_source), str_rplsrc, str_rpldec, str_rplsrc.size(), false);
}

std::u16string uf_replace(std::u16string str_source, const std::u16string& str_rplsrc,
                          const std::u16string& str_rpldec) {
  // Replacing only the first code unit of a longer search text could grow the text without end
  // ("ab" -> "xa" keeps recreating "ab"), so a longer search text is replaced whole.
  return replace_all(std::move(str_source), str_rplsrc, str_rpldec, str_rplsrc.size(), false);
}

std::u16string utf8_to_u16(std::string_view as_utf8) {
  // A byte never makes more than one code unit (four bytes make two), and a cut character at the end
  // makes one U+FFFD of at least one byte.
  std::u16string ls_out(as_utf8.size(), u'\0');
  struct unit_writer {
    char16_t* m_out;
    void put(char16_t c) { *m_out++ = c; }
  } lo_writer{ls_out.data()};
  utf8_decoder lo_decoder;
  lo_decoder.decode(as_utf8, lo_writer);
  lo_decoder.finish(lo_writer);
  ls_out.resize(static_cast<std::size_t>(lo_writer.m_out - ls_out.data()));
  return ls_out;
}

std::string u16_to_utf8(std::u16string_view as_text) {
  // At most three bytes per code unit (a surrogate pair makes four bytes of two units).
  std::string ls_out(as_text.size() * 3, '\0');
  char* lp_out = ls_out.data();
  const auto lf_put = [&lp_out](char32_t c) {
    if (c < 0x80) {
      *lp_out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *lp_out++ = static_cast<char>(0xC0 | (c >> 6));
      *lp_out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *lp_out++ = static_cast<char>(0xE0 | (c >> 12));
      *lp_out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *lp_out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *lp_out++ = static_cast<char>(0xF0 | (c >> 18));
      *lp_out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *lp_out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *lp_out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  };
  for (std::size_t i = 0; i < as_text.size(); ++i) {
    const char16_t c = as_text[i];
    if (c < 0x80) {
      *lp_out++ = static_cast<char>(c);
    } else if (!is_surrogate(c)) {
      lf_put(c);
    } else if (c <= 0xDBFF && i + 1 < as_text.size() && as_text[i + 1] >= 0xDC00 &&
               as_text[i + 1] <= 0xDFFF) {
      lf_put(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (as_text[i + 1] - 0xDC00));
      ++i;
    } else {
      lf_put(0xFFFD);
    }
  }
  ls_out.resize(static_cast<std::size_t>(lp_out - ls_out.data()));
  return ls_out;
}

std::filesystem::path path_from_utf8(std::string_view as_utf8) {
  return std::filesystem::path(std::u8string(as_utf8.begin(), as_utf8.end()));
}

std::filesystem::path path_from_u16(std::u16string_view as_text) {
  return path_from_utf8(u16_to_utf8(as_text));
}

std::string utf8_of_path(const std::filesystem::path& path) {
  const std::u8string ls_u8 = path.u8string();
  return std::string(ls_u8.begin(), ls_u8.end());
}

std::u16string u16_of_path(const std::filesystem::path& path) { return utf8_to_u16(utf8_of_path(path)); }

std::u16string trim_spaces(std::u16string_view as_text) {
  const auto li_first = as_text.find_first_not_of(u' ');
  if (li_first == std::u16string_view::npos) return {};
  const auto li_last = as_text.find_last_not_of(u' ');
  return std::u16string(as_text.substr(li_first, li_last - li_first + 1));
}

namespace {
// ASCII and Latin-1 letters; U+00D7 and U+00F7 are signs, and U+00DF/U+00FF have no Latin-1 pair.
bool is_latin1_lower(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7); }
bool is_latin1_upper(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
}  // namespace

std::u16string to_upper(std::u16string_view as_text) {
  std::u16string ls_out(as_text);
  for (auto& c : ls_out)
    if (is_latin1_lower(c)) c = static_cast<char16_t>(c - 0x20);
  return ls_out;
}

std::u16string to_lower(std::u16string_view as_text) {
  std::u16string ls_out(as_text);
  for (auto& c : ls_out)
    if (is_latin1_upper(c)) c = static_cast<char16_t>(c + 0x20);
  return ls_out;
}

std::string count_text(long ll_count, std::string_view as_one, std::string_view as_many) {
  return std::to_string(ll_count) + " " + std::string(ll_count == 1 ? as_one : as_many);
}

}  // namespace zzh
