// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/pinyin_chooser.h"

#include "util/text_utils.h"

namespace zzh {

// Joins a question's readings and surname into one separated text and splits such text back. The
// surname comes last both ways, and `usual` is not carried, so a parsed question has it at 0.
std::u16string reading_list(const reading_question& question) {
  std::u16string list;
  for (const auto& reading : question.readings) {
    list += reading;
    list += reading_separator;
  }
  list += question.surname;
  list += reading_separator;
  return list;
}

std::optional<reading_question> parse_reading_list(std::u16string_view list) {
  const std::u16string trimmed = trim_spaces(list);
  if (trimmed.empty()) return std::nullopt;
  reading_question question;
  std::u16string_view rest = trimmed;
  while (!rest.empty()) {
    const auto separator = rest.find(reading_separator);
    // The surname is what stands before a final separator or after the last one: "zhai2", RS, "翟"
    // gives 翟 either way.
    if (separator == std::u16string_view::npos || separator + 1 == rest.size()) {
      question.surname = std::u16string(rest.substr(0, separator));
      break;
    }
    question.readings.emplace_back(rest.substr(0, separator));
    rest.remove_prefix(separator + 1);
  }
  return question;
}

}  // namespace zzh
