// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/number_author_name.h"

#include <initializer_list>
#include <string_view>

#include "engine/number_for_split.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

constexpr char16_t lf = u'\n';

// A line of the process text stays one line: a line break or other control character in the text
// it quotes (a record's subfield or a quoted cell can hold one) is shown as a space.
std::u16string in_quotes(std::u16string_view text) {
  std::u16string shown(text);
  for (char16_t& c : shown)
    if (c < 0x20 || c == 0x7F || c == 0x85 || c == 0x2028 || c == 0x2029) c = u' ';
  return u"“" + shown + u"”";
}

// The first process line of a statement: which author it gives and what was dropped around it.
void append_statement_line(std::u16string& process, const prepared_name& name) {
  process += u"从责任说明" + in_quotes(name.given) + u"中取第一著者";
  if (!name.before_heading.empty() && !name.after_heading.empty())
    process += u"，去除前面的" + in_quotes(name.before_heading) + u"和后面的" + in_quotes(name.after_heading);
  else if (!name.before_heading.empty())
    process += u"，去除前面的" + in_quotes(name.before_heading);
  else if (!name.after_heading.empty())
    process += u"，去除后面的" + in_quotes(name.after_heading);
  process += u"，结果为：" + in_quotes(name.heading) + u"！\n";
}

// The line that says which annotations were dropped, when there were any.
void append_annotation_line(std::u16string& process, const prepared_name& name) {
  if (name.leading_annotation.empty() && name.trailing_annotation.empty()) return;
  const std::u16string leading = in_quotes(trim_spaces(name.leading_annotation));
  const std::u16string trailing = in_quotes(trim_spaces(name.trailing_annotation));
  process += name.trailing_annotation.empty() ? u"去除名称前面括号中的注释" + leading
             : name.leading_annotation.empty() ? u"去除名称后面括号中的注释" + trailing
                                               : u"去除名称前后括号中的注释" + leading + u"和" + trailing;
  process += u"，结果为：" + in_quotes(trim_spaces(name.name)) + u"！\n";
}

}  // namespace

std::u16string number_author_name(const prepared_name& prepared, std::u16string& process,
                                  reference_table& author_table, const reference_table& dictionary,
                                  const question_chooser& chooser, const reading_hints* usual,
                                  answered_question* last) {
  const std::u16string& name = prepared.prepared;
  if (last) last->asked = false;
  process.clear();
  if (prepared.form == name_form::statement) append_statement_line(process, prepared);
  append_annotation_line(process, prepared);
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
    result = number_for_split(surname, given, split_lines, author_table, dictionary, chooser, usual, last);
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

std::u16string number_author_name(const std::u16string& name, std::u16string& process,
                                  reference_table& author_table, const reference_table& dictionary,
                                  const question_chooser& chooser, const reading_hints* usual) {
  return number_author_name(prepare_name(name), process, author_table, dictionary, chooser, usual);
}

}  // namespace zzh
