// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/number_author_name.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "engine/chinese_characters.h"
#include "engine/number_for_split.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

constexpr char16_t lf = u'\n';

// Role words dropped from the end of a name; the two-character ones are tried first.
constexpr std::array<std::u16string_view, 7> role_words_2{u"编写", u"编著", u"编辑", u"选编",
                                                          u"主编", u"原著", u"合著"};
constexpr std::array<std::u16string_view, 3> role_words_1{u"编", u"著", u"译"};

constexpr std::u16string_view chinese_numerals = u"零一二三四五六七八九";

// Opening brackets of the annotations that catalogue records put before a name ((清), [英], 〔美〕),
// each with its closing bracket at the same position.
constexpr std::u16string_view annotation_open = u"（([［〔【";
constexpr std::u16string_view annotation_close = u"）)]］〕】";

template <std::size_t N>
bool ends_with_any(const std::u16string& name, const std::array<std::u16string_view, N>& words) {
  for (auto word : words)
    if (std::u16string_view(name).ends_with(word)) return true;
  return false;
}

// The name without its leading annotations: a dynasty or nationality mark such as （清） or [英] is
// not part of the name, and taking 清 as the surname gives a wrong number. An annotation runs from a
// leading opening bracket to the first closing bracket of the same kind, with the spaces after it; an
// opening bracket that never closes, or a bracket later in the name, stays.
std::u16string drop_annotations(std::u16string name) {
  std::size_t start = 0;
  while (start < name.size()) {
    const std::size_t kind = annotation_open.find(name[start]);
    if (kind == std::u16string_view::npos) break;
    const std::size_t close = name.find(annotation_close[kind], start + 1);
    if (close == std::u16string::npos) break;
    start = close + 1;
    while (start < name.size() && name[start] == u' ') ++start;
  }
  if (start > 0) name.erase(0, start);
  return name;
}

}  // namespace

std::u16string prepare_author_name(const std::u16string& typed) {
  std::u16string name = drop_annotations(trim_spaces(typed));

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

std::u16string number_author_name(const std::u16string& typed, std::u16string& process,
                                  reference_table& author_table, const reference_table& dictionary,
                                  const pinyin_chooser& chooser) {
  const std::u16string name = prepare_author_name(typed);
  process.clear();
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
    result = number_for_split(surname, given, split_lines, author_table, dictionary, chooser);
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
