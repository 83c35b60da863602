// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/number_author_name.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "engine/chinese_characters.h"
#include "engine/number_for_split.h"
#include "engine/statement_heading.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

constexpr char16_t lf = u'\n';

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
std::u16string prepare_name(std::u16string name) {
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

// A line of the process text stays one line: a line break or other control character inside an
// annotation (a record's subfield or a quoted cell can hold one) is shown as a space.
std::u16string quoted(std::u16string_view text) {
  std::u16string shown = trim_spaces(text);
  for (char16_t& c : shown)
    if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029) c = u' ';
  return u"“" + shown + u"”";
}

// The line that says which annotations were dropped, when there were any.
void append_annotation_line(std::u16string& process, const annotated_name& parts) {
  if (parts.leading.empty() && parts.trailing.empty()) return;
  process += parts.trailing.empty() ? u"去除名称前面括号中的注释" + quoted(parts.leading)
             : parts.leading.empty()
                 ? u"去除名称后面括号中的注释" + quoted(parts.trailing)
                 : u"去除名称前后括号中的注释" + quoted(parts.leading) + u"和" + quoted(parts.trailing);
  process += u"，结果为：" + quoted(parts.name) + u"！\n";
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

}  // namespace

removed_characters characters_removed(const std::u16string& typed) {
  const std::u16string whole = trim_spaces(typed);
  const std::u16string_view name = split_annotations(whole).name;
  removed_characters removed;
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
  return removed;
}

std::u16string prepare_author_name(const std::u16string& typed) {
  const std::u16string whole = trim_spaces(typed);
  return prepare_name(std::u16string(split_annotations(whole).name));
}

std::u16string number_author_name(const std::u16string& typed, std::u16string& process,
                                  reference_table& author_table, const reference_table& dictionary,
                                  const pinyin_chooser& chooser, const reading_hints* usual) {
  const std::u16string whole = trim_spaces(typed);
  const annotated_name parts = split_annotations(whole);
  const std::u16string name = prepare_name(std::u16string(parts.name));
  process.clear();
  append_annotation_line(process, parts);
  process.append(preparation_line_start);
  process.append(name);
  process.append(u"”！\n");

  // The longest leading run that the table knows as a surname wins: the whole name first, then
  // first parts one character shorter at each attempt. The lines of every split come after the line
  // of each attempt.
  std::u16string split_lines;
  std::u16string result;
  for (std::size_t k = name.size(); k >= 1; --k) {
    const std::u16string surname = name.substr(0, k);
    const std::u16string given = name.substr(k);
    result = number_for_split(surname, given, split_lines, author_table, dictionary, chooser, usual);
    const std::u16string_view outcome = result.empty() ? u"，结果没有命中！" : u"，结果命中！";
    if (k == name.size()) {
      for (const std::u16string_view piece : {std::u16string_view(u"直接对“"), std::u16string_view(name),
                                              std::u16string_view(u"”进行检索"), outcome})
        process.append(piece);
    } else {
      for (const std::u16string_view piece :
           {std::u16string_view(u"把“"), std::u16string_view(name), std::u16string_view(u"”分为“"),
            std::u16string_view(surname), std::u16string_view(u"”和“"), std::u16string_view(given),
            std::u16string_view(u"”两部分进行检索"), outcome})
        process.append(piece);
    }
    process.push_back(lf);
    if (!result.empty()) break;
  }
  process += split_lines;
  return result;
}

}  // namespace zzh
