// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the reading hints. The input is the text of a SURNAME=READING file (a batch's --readings,
// a library's usual readings), then, each after a NUL byte, a surname, its readings (split by '|')
// and a name's pinyin, all UTF-8. Any bytes are read or refused with "LABEL:LINE: reason" and
// nothing else; whatever the file sets, the usual reading it gives a question is one of the
// question's; every reading a hint matches, and every answer of the hint chooser, is one of the
// listed readings, and a hint that named none answers nothing; the surname part of the pinyin is
// made of the pinyin's own letters and tone digits.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reading_hints.h"
#include "util/text_utils.h"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

std::string_view take_part(std::string_view& rest) {
  const auto end = rest.find('\0');
  const std::string_view part = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return part;
}

bool listed(const std::vector<std::u16string>& readings, const std::u16string& reading) {
  for (const auto& r : readings)
    if (r == reading) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view bytes = take_part(rest);
  const std::u16string surname = zzh::utf8_to_u16(take_part(rest));
  std::vector<std::u16string> readings;
  for (std::string_view list = take_part(rest); !list.empty();) {
    const auto bar = list.find('|');
    readings.push_back(zzh::utf8_to_u16(list.substr(0, bar)));
    list.remove_prefix(bar == std::string_view::npos ? list.size() : bar + 1);
  }
  const std::u16string pinyin = zzh::utf8_to_u16(take_part(rest));

  zzh::reading_hints hints;
  std::string error;
  const bool read = hints.add_text(bytes, "usual_readings.txt", error);
  check(read == error.empty(), "an error exactly when the file is refused");
  if (!read) check(error.starts_with("usual_readings.txt:"), "the error names the file and its line");
  // Each surname of the question asks its readings; the usual one must be listed.
  for (const auto* fixed : {u"翟", u"曾", u"乐"}) {
    const zzh::reading_question question{fixed, {u"zhai2", u"di2", u"zeng1", u"yue4", u""}, 0};
    const auto usual = zzh::usual_reading_index(question, &hints);
    check(!usual || *usual < question.readings.size(), "the usual reading is one of the question's");
    check(!usual || hints.find(fixed) != nullptr, "a usual reading only for a surname the file sets");
  }

  for (const auto& hint : {pinyin, surname}) {
    const std::u16string match = zzh::match_reading(readings, hint);
    check(match.empty() || listed(readings, match), "a matched reading is a listed one");
  }
  const std::u16string part = zzh::surname_pinyin(pinyin, surname.size());
  check(part.size() <= pinyin.size(), "the surname's pinyin is no longer than the pinyin");
  for (const char16_t c : part)
    check(pinyin.find(c) != std::u16string::npos, "the surname's pinyin holds the pinyin's own characters");

  zzh::hint_outcome outcome;
  const zzh::question_chooser chooser = zzh::hint_chooser(pinyin, hints.empty() ? nullptr : &hints, outcome);
  const std::u16string answer = chooser(zzh::reading_question{surname, readings, 0});
  check(answer.empty() || listed(readings, answer), "the chooser answers with a listed reading or nothing");
  check(!outcome.unmatched || answer.empty(), "a hint that named no reading answers nothing");
  return 0;
}
