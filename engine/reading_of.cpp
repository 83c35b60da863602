// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/reading_of.h"

#include "util/text_utils.h"

namespace zzh {

namespace {

// Characters whose reading as a name is fixed, whatever the dictionary lists first. 弹 alone looks
// at its neighbour: 弹琴 is tan2. (Other neighbour pairs, such as 西藏 zang4, would need the
// preceding character or a reading other than the name's, and the rules never select them.) 重 is
// not fixed: in a given name it is chong2 (王重阳), which the dictionary lists first.
std::u16string fixed_reading(std::u16string_view word) {
  switch (word.front()) {
    case u'奇':
      return u"qi2";
    case u'宿':
      return u"su4";
    case u'弹':
      return word.size() > 1 && word[1] == u'琴' ? u"tan2" : u"dan4";
    case u'藏':
      return u"cang2";
    case u'秘':
      return u"mi4";
    default:
      return {};
  }
}

}  // namespace

std::u16string reading_of(const std::u16string& word, const reference_table& dictionary) {
  const std::u16string trimmed = trim_spaces(word);
  if (trimmed.empty()) return {};
  const long rows = dictionary.row_count();
  if (rows < 1) return {};
  const std::u16string fixed = fixed_reading(trimmed);
  if (!fixed.empty()) return to_lower(fixed);
  const long found = dictionary.find_row(equals(dictionary_column::character, trimmed.substr(0, 1)), 1, rows);
  if (found <= 0) return {};
  return to_lower(dictionary.text_at(dictionary_column::reading, found).value_or(std::u16string_view()));
}

std::u16string cleaned_pinyin(const std::u16string& reading) {
  std::u16string clean = to_upper(reading);
  if (!clean.empty() && clean.back() >= u'0' && clean.back() <= u'9') clean.pop_back();
  return clean;
}

}  // namespace zzh
