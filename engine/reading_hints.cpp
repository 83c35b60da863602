// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/reading_hints.h"

#include "data/file_io.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// Turns written pinyin and "surname=reading" pairs into answers to the question which listed
// reading a polyphonic surname takes. Pairs go through `add` into one map, which `find` serves to
// the lookups for whole names, usual readings and batch hints. Comparison rests on `fold`, which
// brings spellings to one form, and on `match_reading`, which hands back the table's own spelling
// and not the hint's, so callers can compare it with the listed readings directly. An empty text
// means no match throughout.
bool is_tone(char16_t c) { return c >= u'0' && c <= u'5'; }
// The colon counts as a letter so that "lu:3" stays one syllable in `surname_pinyin`.
bool is_letter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'ü' || c == u'Ü' || c == u':';
}

// One spelling for comparing: lower case, ü and "u:" as v (the tables write lv3), and without tone
// digits when `tones` is false.
std::u16string fold(std::u16string_view text, bool tones) {
  std::u16string out;
  const std::u16string lower = to_lower(text);
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char16_t c = lower[i];
    if (c == u'ü') {
      out += u'v';
    } else if (c == u'u' && i + 1 < lower.size() && lower[i + 1] == u':') {
      out += u'v';
      // Steps over the colon, so "lu:3" and "lü3" both come out as "lv3".
      ++i;
    } else if (is_tone(c)) {
      if (tones) out += c;
    } else if (c != u' ') {
      out += c;
    }
  }
  return out;
}

bool has_tone(std::u16string_view text) {
  for (const char16_t c : text)
    if (is_tone(c)) return true;
  return false;
}

std::u16string trimmed(std::string_view utf8) {
  std::u16string text = utf8_to_u16(utf8);
  const auto first = text.find_first_not_of(u" \t\r");
  if (first == std::u16string::npos) return {};
  const auto last = text.find_last_not_of(u" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

bool reading_hints::add(std::string_view pair, std::string& error) {
  // Splits at the first '='; any later one stays in the reading.
  const auto eq = pair.find('=');
  if (eq == std::string_view::npos) {
    error = "expected surname=reading, got \"" + std::string(pair) + "\"";
    return false;
  }
  std::u16string surname = trimmed(pair.substr(0, eq));
  std::u16string reading = trimmed(pair.substr(eq + 1));
  if (surname.empty() || reading.empty()) {
    error = "expected surname=reading, got \"" + std::string(pair) + "\"";
    return false;
  }
  m_readings[std::move(surname)] = std::move(reading);
  return true;
}

bool reading_hints::add_file(const std::filesystem::path& file, std::string& error) {
  const auto bytes = read_file_bytes(file);
  if (!bytes) {
    error = utf8_of_path(file) + ": cannot be read";
    return false;
  }
  return add_text(*bytes, utf8_of_path(file), error);
}

// Stops at the first malformed line, but pairs added before it stay in the map.
bool reading_hints::add_text(std::string_view bytes, const std::string& label, std::string& error) {
  std::string_view rest = bytes;
  if (rest.starts_with(utf8_byte_order_mark)) rest.remove_prefix(utf8_byte_order_mark.size());
  long line_number = 0;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line without a line feed takes all that is left, which ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    // Counted before blank and '#' lines are skipped, so the number in an error is the line's
    // place in the file.
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The blank test comes first, so `front()` is not reached on an empty line.
    if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#') continue;
    std::string reason;
    if (!add(line, reason)) {
      error = label + ":" + std::to_string(line_number) + ": " + reason;
      return false;
    }
  }
  return true;
}

const std::u16string* reading_hints::find(const std::u16string& surname) const {
  const auto it = m_readings.find(surname);
  return it == m_readings.end() ? nullptr : &it->second;
}

std::u16string match_reading(const std::vector<std::u16string>& readings, std::u16string_view hint) {
  // The hint alone decides whether tones count. Without a tone digit, readings that differ only in
  // tone fold alike, and the first listed wins.
  const bool tones = has_tone(hint);
  const std::u16string folded_hint = fold(hint, tones);
  if (folded_hint.empty()) return {};
  for (const auto& reading : readings)
    if (fold(reading, tones) == folded_hint) return reading;
  return {};
}

std::vector<std::u16string> whole_name_syllables(std::u16string_view whole_name, const reading_hints* usual) {
  // A one-character text is not taken as a whole name, so a plain surname entry is not read as
  // one.
  const std::u16string* listed = usual && whole_name.size() > 1 ? usual->find(std::u16string(whole_name)) : nullptr;
  if (!listed) return {};
  std::vector<std::u16string> syllables;
  std::u16string_view rest = *listed;
  while (!rest.empty()) {
    const auto space = rest.find(u' ');
    // A space at the front means two in a row; no empty syllable is stored for it.
    if (space != 0) syllables.emplace_back(rest.substr(0, space));
    if (space == std::u16string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  if (syllables.size() != whole_name.size()) return {};
  return syllables;
}

std::optional<std::size_t> usual_reading_index(const reading_question& question, const reading_hints* usual,
                                               std::u16string_view whole_name) {
  std::u16string from_name;
  if (whole_name.starts_with(question.surname)) {
    const auto syllables = whole_name_syllables(whole_name, usual);
    for (std::size_t i = 0; i < syllables.size() && i < question.surname.size(); ++i) from_name += syllables[i];
  }
  // Syllables from the whole name take precedence outright: if they match no listed reading, the
  // surname's own usual reading is not tried.
  const std::u16string* reading = !from_name.empty() ? &from_name : usual ? usual->find(question.surname) : nullptr;
  if (!reading) return std::nullopt;
  const std::u16string match = match_reading(question.readings, *reading);
  for (std::size_t i = 0; !match.empty() && i < question.readings.size(); ++i)
    if (question.readings[i] == match) return i;
  return std::nullopt;
}

// Copies letters and tones until a letter would open syllable `chars` + 1. For "zhai2san1" and 1,
// the digit closes the first syllable, the 's' stops the loop, and "zhai2" is left.
std::u16string surname_pinyin(std::u16string_view pinyin, std::size_t chars) {
  std::u16string out;
  std::size_t syllables = 0;
  bool in_syllable = false;
  for (const char16_t c : pinyin) {
    if (is_letter(c)) {
      if (!in_syllable) {
        if (syllables == chars) break;
        ++syllables;
        in_syllable = true;
      }
      out += c;
    } else if (is_tone(c) && in_syllable) {
      out += c;
      in_syllable = false;
    } else {
      in_syllable = false;
    }
  }
  return out;
}

// The chooser keeps `outcome` by reference and `hints` as a pointer, so both must outlive it; the
// pinyin is its own copy.
question_chooser hint_chooser(std::u16string pinyin, const reading_hints* hints, hint_outcome& outcome) {
  return [pinyin = std::move(pinyin), hints, &outcome](const reading_question& question) {
    const std::vector<std::u16string>& listed = question.readings;
    const std::u16string& surname = question.surname;
    outcome = {};
    if (!pinyin.empty()) {
      std::u16string answer = match_reading(listed, surname_pinyin(pinyin, surname.size()));
      if (!answer.empty()) return answer;
      // Pinyin written without syllable breaks ("zhaisan"): the longest reading it starts with.
      const bool tones = has_tone(pinyin);
      // Also catches a surname written as one word: for two characters "ouyang xiu" gives
      // "ouyangxiu" above, which matches nothing, but here it starts with "ouyang".
      const std::u16string joined = fold(pinyin, tones);
      std::size_t best = 0;
      for (const auto& reading : listed) {
        const std::u16string folded = fold(reading, tones);
        // Strictly longer, so of equally long readings the first listed stays.
        if (folded.size() > best && joined.starts_with(folded)) {
          best = folded.size();
          answer = reading;
        }
      }
      if (!answer.empty()) return answer;
    }
    // Reached also when the name's own pinyin matched nothing. A batch reading that fits then
    // answers and leaves `unmatched` false; one that does not is the hint reported, in place of
    // the pinyin.
    if (const std::u16string* reading = hints ? hints->find(surname) : nullptr) {
      std::u16string answer = match_reading(listed, *reading);
      if (!answer.empty()) return answer;
      outcome.unmatched = true;
      outcome.hint = *reading;
      return std::u16string();
    }
    if (!pinyin.empty()) {
      outcome.unmatched = true;
      outcome.hint = pinyin;
    }
    return std::u16string();
  };
}

}  // namespace zzh
