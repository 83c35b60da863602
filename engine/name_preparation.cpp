// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/name_preparation.h"

#include <algorithm>
#include <array>

#include "engine/chinese_characters.h"
#include "engine/statement_heading.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// Role words dropped from the end of a name; the two-character ones are tried first.
constexpr std::array<std::u16string_view, 7> role_words_2{u"编写", u"编著", u"编辑", u"选编",
                                                          u"主编", u"原著", u"合著"};
constexpr std::array<std::u16string_view, 3> role_words_1{u"编", u"著", u"译"};

constexpr std::u16string_view chinese_numerals = u"零一二三四五六七八九";

template <std::size_t N>
bool ends_with_any(const std::u16string& name, const std::array<std::u16string_view, N>& words) {
  for (auto word : words)
    if (std::u16string_view(name).ends_with(word)) return true;
  return false;
}

// The preparation after the annotations are gone: role words, numerals, organisation names and the
// Chinese characters alone.
std::u16string prepared_characters(std::u16string name) {
  // A name of three characters or fewer keeps its last characters even when they read as a role word
  // (鲁迅著 stays); each of the two drops happens at most once.
  if (name.size() > 3 && ends_with_any(name, role_words_2)) name.resize(name.size() - 2);
  if (name.size() > 3 && ends_with_any(name, role_words_1)) name.resize(name.size() - 1);

  // A name without digits (most names) is left as the twenty replacements would leave it.
  const bool digits = std::any_of(name.begin(), name.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
  });
  for (std::size_t d = 0; digits && d < 10; ++d)
    name = replace_all(std::move(name), std::u16string(1, static_cast<char16_t>(u'0' + d)),
                       std::u16string(1, chinese_numerals[d]));
  for (std::size_t d = 0; digits && d < 10; ++d)
    name = replace_all(std::move(name), std::u16string(1, static_cast<char16_t>(u'０' + d)),
                       std::u16string(1, chinese_numerals[d]));

  // Organisation names, each test made on the name as the previous rule left it.
  if (name.starts_with(u"中国共产党")) name = replace_all(std::move(name), u"中国共产党", u"中共");
  if (name.starts_with(u"中国人民解放军")) name = replace_all(std::move(name), u"中国人民解放军", u"解放军");
  if (name.starts_with(u"中华人民共和国") && name != u"中华人民共和国")
    name = replace_all(std::move(name), u"中华人民共和国", u"");

  // Removing every occurrence of each non-Chinese code unit in turn leaves exactly the Chinese
  // characters in their order; one pass gives that result.
  std::u16string prepared;
  prepared.reserve(name.size());
  for (char16_t c : name)
    if (is_chinese_character(c)) prepared.push_back(c);
  return prepared;
}

// What kind of character preparation removes without a word: none (spaces, punctuation, digits),
// a Latin letter, or a character outside U+4E00..U+9FA5 that stands for a sound or a word.
enum class removed_kind { unnoticed, latin, outside };

removed_kind kind_of_removed(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'Ａ' && c <= U'Ｚ') ||
      (c >= U'ａ' && c <= U'ｚ') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
      (c >= 0x1E00 && c <= 0x1EFF))
    return removed_kind::latin;
  // Ideographs of the other blocks (䶮, 𬌗, compatibility forms), 〇, radicals, kana, bopomofo,
  // Hangul, Greek and Cyrillic letters.
  if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x9FA6 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3007 || (c >= 0x2E80 && c <= 0x2FDF) ||
      (c >= 0x3041 && c <= 0x30FA) || (c >= 0x3105 && c <= 0x312F) || (c >= 0x31A0 && c <= 0x31BF) ||
      (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3131 && c <= 0x318E) || (c >= 0xAC00 && c <= 0xD7A3) ||
      (c >= 0x370 && c <= 0x3FF) || (c >= 0x400 && c <= 0x4FF))
    return removed_kind::outside;
  return removed_kind::unnoticed;
}

// What preparation removes from the name between the annotations without a word.
void removed_from(std::u16string_view name, removed_characters& removed) {
  removed.latin.clear();
  removed.outside.clear();
  removed_kind last = removed_kind::unnoticed;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    std::size_t units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (name[i + 1] - 0xDC00);
      units = 2;
    }
    const removed_kind kind = kind_of_removed(c);
    if (kind != removed_kind::unnoticed) {
      std::u16string& list = kind == removed_kind::latin ? removed.latin : removed.outside;
      // Each run as it stood, runs apart by a space: "IBM", "John Smith".
      if (kind != last && !list.empty()) list.push_back(u' ');
      list.append(name.substr(i, units));
    }
    last = kind;
    i += units - 1;
  }
}

}  // namespace

void prepare_name(std::u16string_view text, name_form form, prepared_name& into) {
  into.form = form;
  into.given.assign(text);
  if (form == name_form::statement) {
    statement_heading heading = heading_of_statement(text);
    into.heading = std::move(heading.heading);
    into.before_heading = std::move(heading.before);
    into.after_heading = std::move(heading.after);
  } else {
    into.heading.clear();
    into.before_heading.clear();
    into.after_heading.clear();
  }
  const std::u16string whole = trim_spaces(form == name_form::statement ? into.heading : into.given);
  const annotated_name parts = split_annotations(whole);
  into.leading_annotation.assign(parts.leading);
  into.name.assign(parts.name);
  into.trailing_annotation.assign(parts.trailing);
  removed_from(parts.name, into.removed);
  into.prepared = prepared_characters(std::u16string(parts.name));
}

prepared_name prepare_name(std::u16string_view text, name_form form) {
  prepared_name prepared;
  prepare_name(text, form, prepared);
  return prepared;
}

std::u16string prepare_author_name(const std::u16string& name) { return prepare_name(name).prepared; }

removed_characters characters_removed(const std::u16string& name) { return prepare_name(name).removed; }

}  // namespace zzh
