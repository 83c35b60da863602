// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/reading_hints.h"

#include "data/file_io.h"
#include "engine/session.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

bool is_tone(char16_t c) { return c >= u'0' && c <= u'5'; }
bool is_letter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'ü' || c == u'Ü' || c == u':';
}

// One spelling for comparing: lower case, ü and "u:" as v (the tables write lv3), and without tone
// digits when lb_tones is false.
std::u16string fold(std::u16string_view as_text, bool lb_tones) {
  std::u16string ls_out;
  const std::u16string ls_lower = to_lower(as_text);
  for (std::size_t i = 0; i < ls_lower.size(); ++i) {
    const char16_t c = ls_lower[i];
    if (c == u'ü') {
      ls_out += u'v';
    } else if (c == u'u' && i + 1 < ls_lower.size() && ls_lower[i + 1] == u':') {
      ls_out += u'v';
      ++i;
    } else if (is_tone(c)) {
      if (lb_tones) ls_out += c;
    } else if (c != u' ') {
      ls_out += c;
    }
  }
  return ls_out;
}

bool has_tone(std::u16string_view as_text) {
  for (const char16_t c : as_text)
    if (is_tone(c)) return true;
  return false;
}

std::u16string trimmed(std::string_view as_utf8) {
  std::u16string ls_text = utf8_to_u16(as_utf8);
  const auto li_first = ls_text.find_first_not_of(u" \t\r");
  if (li_first == std::u16string::npos) return {};
  const auto li_last = ls_text.find_last_not_of(u" \t\r");
  return ls_text.substr(li_first, li_last - li_first + 1);
}

}  // namespace

bool reading_hints::add(std::string_view as_pair, std::string& ls_error) {
  const auto li_eq = as_pair.find('=');
  if (li_eq == std::string_view::npos) {
    ls_error = "expected surname=reading, got \"" + std::string(as_pair) + "\"";
    return false;
  }
  std::u16string ls_surname = trimmed(as_pair.substr(0, li_eq));
  std::u16string ls_reading = trimmed(as_pair.substr(li_eq + 1));
  if (ls_surname.empty() || ls_reading.empty()) {
    ls_error = "expected surname=reading, got \"" + std::string(as_pair) + "\"";
    return false;
  }
  m_readings[std::move(ls_surname)] = std::move(ls_reading);
  return true;
}

bool reading_hints::add_file(const std::filesystem::path& file, std::string& ls_error) {
  const auto lo_bytes = read_file_bytes(file);
  if (!lo_bytes) {
    ls_error = utf8_of_path(file) + ": cannot be read";
    return false;
  }
  std::string_view ls_rest = *lo_bytes;
  if (ls_rest.substr(0, 3) == "\xEF\xBB\xBF") ls_rest.remove_prefix(3);
  long ll_line = 0;
  while (!ls_rest.empty()) {
    const auto li_end = ls_rest.find('\n');
    std::string_view ls_line = ls_rest.substr(0, li_end);
    ls_rest.remove_prefix(li_end == std::string_view::npos ? ls_rest.size() : li_end + 1);
    ++ll_line;
    if (!ls_line.empty() && ls_line.back() == '\r') ls_line.remove_suffix(1);
    if (ls_line.find_first_not_of(" \t") == std::string_view::npos || ls_line.front() == '#') continue;
    std::string ls_reason;
    if (!add(ls_line, ls_reason)) {
      ls_error = utf8_of_path(file) + ":" + std::to_string(ll_line) + ": " + ls_reason;
      return false;
    }
  }
  return true;
}

const std::u16string* reading_hints::find(const std::u16string& as_surname) const {
  const auto it = m_readings.find(as_surname);
  return it == m_readings.end() ? nullptr : &it->second;
}

std::u16string match_reading(const std::vector<std::u16string>& readings, std::u16string_view as_hint) {
  const bool lb_tones = has_tone(as_hint);
  const std::u16string ls_hint = fold(as_hint, lb_tones);
  if (ls_hint.empty()) return {};
  for (const auto& ls_reading : readings)
    if (fold(ls_reading, lb_tones) == ls_hint) return ls_reading;
  return {};
}

std::u16string surname_pinyin(std::u16string_view as_pinyin, std::size_t li_chars) {
  std::u16string ls_out;
  std::size_t li_syllables = 0;
  bool lb_in_syllable = false;
  for (const char16_t c : as_pinyin) {
    if (is_letter(c)) {
      if (!lb_in_syllable) {
        if (li_syllables == li_chars) break;
        ++li_syllables;
        lb_in_syllable = true;
      }
      ls_out += c;
    } else if (is_tone(c) && lb_in_syllable) {
      ls_out += c;
      lb_in_syllable = false;
    } else {
      lb_in_syllable = false;
    }
  }
  return ls_out;
}

pinyin_chooser hint_chooser(std::u16string as_pinyin, const reading_hints* hints, hint_outcome& outcome) {
  return [ls_pinyin = std::move(as_pinyin), hints, &outcome](const std::u16string& as_readings) {
    std::vector<std::u16string> lo_readings;
    std::u16string ls_surname;
    parse_reading_list(as_readings, lo_readings, ls_surname);
    outcome = {};
    if (!ls_pinyin.empty()) {
      std::u16string ls_answer = match_reading(lo_readings, surname_pinyin(ls_pinyin, ls_surname.size()));
      if (!ls_answer.empty()) return ls_answer;
      // Pinyin written without syllable breaks ("zhaisan"): the longest reading it starts with.
      const bool lb_tones = has_tone(ls_pinyin);
      const std::u16string ls_joined = fold(ls_pinyin, lb_tones);
      std::size_t li_best = 0;
      for (const auto& ls_reading : lo_readings) {
        const std::u16string ls_folded = fold(ls_reading, lb_tones);
        if (ls_folded.size() > li_best && ls_joined.starts_with(ls_folded)) {
          li_best = ls_folded.size();
          ls_answer = ls_reading;
        }
      }
      if (!ls_answer.empty()) return ls_answer;
    }
    if (const std::u16string* lp_reading = hints ? hints->find(ls_surname) : nullptr) {
      std::u16string ls_answer = match_reading(lo_readings, *lp_reading);
      if (!ls_answer.empty()) return ls_answer;
      outcome.unmatched = true;
      outcome.hint = *lp_reading;
      return std::u16string();
    }
    if (!ls_pinyin.empty()) {
      outcome.unmatched = true;
      outcome.hint = ls_pinyin;
    }
    return std::u16string();
  };
}

}  // namespace zzh
