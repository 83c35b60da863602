// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/number_for_split.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "engine/reading_of.h"
#include "engine/subdivision_number.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// Rows read here are always within 1..row_count; an out-of-range read yields the empty text.
std::u16string_view cell_view(const reference_table& table, int column, std::int32_t row) {
  return table.text_at(column, row).value_or(std::u16string_view());
}

std::int32_t cell_number(const reference_table& table, int column, std::int32_t row) {
  return table.number_at(column, row).value_or(0);
}

// Appends one process line from its pieces, growing the text once.
void append_line(std::u16string& process, std::initializer_list<std::u16string_view> pieces) {
  std::size_t size = process.size() + 1;
  for (const auto piece : pieces) size += piece.size();
  if (size > process.capacity()) process.reserve(std::max(size, 2 * process.capacity()));
  for (const auto piece : pieces) process.append(piece);
  process.push_back(u'\n');
}

std::u16string first_upper(std::u16string_view text) { return to_upper(text.substr(0, 1)); }

std::u16string decimal(std::int32_t value) { return utf8_to_u16(std::to_string(value)); }

// A rare surname (冷僻字): a single character that the table does not hold. The nearest reading at or
// before its own lends its number with ".91"; without one of the same initial it is the letter + "000".
std::u16string rare_surname_number(const std::u16string& surname, std::u16string& process,
                                   reference_table& author_table, const reference_table& dictionary) {
  const std::u16string rare_reading = reading_of(surname, dictionary);
  const std::u16string letter = first_upper(rare_reading);
  const auto no_close = [&] {
    append_line(process, {u"指定的\"", surname, u"\"为姓氏冷撇字，读“", rare_reading,
                          u"”，没有相近的拼音，按规定，取首拼+000作为著者号！"});
  };

  // The full reading first; shorter prefixes only while no row at all sorts at or before the probe.
  std::u16string probe = rare_reading;
  // A 32-bit count: in a large table more than 32767 rows can sort at or before the probe, and a
  // 16-bit count would wrap negative and lose the nearest reading.
  std::int32_t probe_count = 0;
  while (!probe.empty() && probe_count < 1) {
    author_table.select(at_most(author_column::reading, probe));
    probe_count = static_cast<std::int32_t>(author_table.row_count());
    probe.pop_back();
  }
  if (probe_count < 1) {
    no_close();
    return letter + u"000";
  }
  const std::int32_t row = probe_count;
  if (letter != first_upper(cell_view(author_table, author_column::reading, row))) {
    no_close();
    return letter + u"000";
  }
  const std::int16_t main_number = decode_main_number(author_table, row);
  const std::u16string result = letter + number_text(main_number) + u".91";
  append_line(process, {u"指定的\"", surname, u"\"为姓氏冷撇字，读“", rare_reading, u"”，用汉字“",
                        cell_view(author_table, author_column::word, row),
                        u"”进行替代，并取号，末尾加.91,.92等(为了简化程序，生僻字仅取.91)，最终著者号为“",
                        result, u"”！"});
  return result;
}

// take(reading, another) for each reading of the `rows` selected rows to list; only a change
// between neighbouring rows counts as another reading.
template <typename Take>
void each_listed_reading(const reference_table& author_table, std::int32_t rows, const Take& take) {
  std::u16string_view previous;
  for (std::int32_t r = 1; r <= rows; ++r) {
    const std::u16string_view reading = cell_view(author_table, author_column::reading, r);
    if (previous.empty()) {
      previous = reading;
      take(reading, false);
    } else if (reading != previous) {
      take(reading, true);
      previous = reading;
    }
  }
}

// The reading a polyphonic surname goes on with (its `rows` rows selected): the chooser's answer,
// else its usual reading, else the table's first, with the process line that says which; the
// question and the answer kept in `last`. Without a chooser (a batch without hints) nobody is
// asked, and without usual readings no list is needed.
std::u16string polyphonic_reading(const std::u16string& surname, const std::u16string& given_name,
                                  std::u16string& process, const reference_table& author_table,
                                  std::int32_t rows, const question_chooser& chooser,
                                  const reading_hints* usual, answered_question* last) {
  std::u16string answer;
  reading_question question{surname, {}};
  std::optional<std::size_t> usual_at;
  if (chooser || usual) {
    each_listed_reading(author_table, rows,
                        [&](std::u16string_view reading, bool) { question.readings.emplace_back(reading); });
    const std::u16string whole_name = surname + given_name;
    usual_at = usual_reading_index(question, usual, whole_name);
    if (usual_at) {
      question.usual_reading_index = *usual_at;
      question.usual_from = whole_name_syllables(whole_name, usual).empty()
                                ? reading_question::usual_source::surname
                                : reading_question::usual_source::whole_name;
    }
  }
  if (chooser) answer = chooser(question);
  if (last && (chooser || usual)) {
    last->asked = true;
    last->question = question;
    last->answer = answer;
  }
  if (!answer.empty()) {
    append_line(process,
                {u"判断指定的\"", surname, u"\"是否为多音字或词，结果发现是多音字或词,并选择读音！"});
    return answer;
  }
  append_line(process,
              {u"判断指定的\"", surname, u"\"是否为多音字或词，结果发现是多音字或词,并选择默认读音！"});
  return usual_at ? question.readings[*usual_at]
                  : std::u16string(cell_view(author_table, author_column::reading, 1));
}

}  // namespace

std::u16string number_text(std::int32_t value) {
  const std::int64_t magnitude = value < 0 ? -static_cast<std::int64_t>(value) : value;
  std::u16string digits = utf8_to_u16(std::to_string(magnitude));
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), u'0');
  return value < 0 ? u"-" + digits : digits;
}

std::int32_t encode_main_number(std::int32_t main_number, std::int32_t subdivision_table,
                                const std::u16string& reading) {
  std::int32_t stored_number = main_number + subdivision_table + static_cast<std::int32_t>(reading.size());
  if (!reading.empty()) stored_number += reading.front();
  if (reading.size() >= 2) stored_number += reading[reading.size() - 2];
  return stored_number;
}

std::int16_t decode_main_number(const reference_table& author_table, std::int32_t row) {
  if (row < 1 || row > author_table.row_count()) return 0;
  const std::u16string_view reading = cell_view(author_table, author_column::reading, row);
  // The stored number adds the table value, the reading's length and the codes of its first and
  // second-to-last letters to the main number; a one-letter reading has no second-to-last letter.
  std::int64_t value =
      static_cast<std::int64_t>(cell_number(author_table, author_column::stored_number, row)) -
      cell_number(author_table, author_column::subdivision_table, row) -
      static_cast<std::int64_t>(reading.size());
  if (!reading.empty()) value -= reading.front();
  if (reading.size() >= 2) value -= reading[reading.size() - 2];
  return static_cast<std::int16_t>(value);
}

std::u16string compose_number(const std::u16string& surname, const std::u16string& given_name,
                              std::u16string& process, reference_table& author_table,
                              const reference_table& dictionary, const std::u16string& surname_reading,
                              std::int32_t rows, const std::vector<std::u16string>* given_readings) {
  // The reading of the given name from `at` on: the whole name's listed syllable, else the dictionary's.
  const auto read_given = [&](std::size_t at) {
    if (given_readings && at < given_readings->size()) return (*given_readings)[at];
    return reading_of(given_name.substr(at), dictionary);
  };
  append_line(process, {u"指定的第一部分\"", surname, u"\"首汉字读音为“", surname_reading, u"”！"});

  std::u16string_view segment;
  std::u16string given_reading;
  if (given_name.empty()) {
    // No given name: the surname's smallest segment.
    segment = cell_view(author_table, author_column::segment, 1);
    for (std::int32_t r = 2; r <= rows; ++r) {
      const std::u16string_view row_segment = cell_view(author_table, author_column::segment, r);
      if (text_less(row_segment, segment)) segment = row_segment;
    }
    append_line(process,
                {u"指定的第二部分汉字为“空”，可以取最小分段作为当前分段，最小分段为“", segment, u"”！"});
  } else {
    given_reading = cleaned_pinyin(read_given(0));
    append_line(process, {u"指定的第二部分\"", given_name, u"\"首汉字拼音为“", given_reading, u"”！"});
    // The segment is the greatest row segment that the given name's pinyin does not sort before.
    for (std::int32_t r = rows; r >= 1; --r) {
      const std::u16string_view row_segment = cell_view(author_table, author_column::segment, r);
      if (!text_less(given_reading, row_segment)) {
        if (text_less(segment, row_segment)) {
          segment = row_segment;
          append_line(process, {u"指定的拼音\"", given_reading, u"\"在分段“", row_segment,
                                u"”之中,并且当前分段最大，所以分段更新为“", segment, u"”；"});
        } else {
          append_line(process, {u"指定的拼音\"", given_reading, u"\"虽然在分段“", row_segment,
                                u"”之中,但是当前分段不是最大，所以分段保持为“", segment, u"”；"});
        }
      } else {
        append_line(process, {u"指定的首拼\"", given_reading, u"\"不在分段“", row_segment,
                              u"”之中,超过范围，所以分段保持为“", segment, u"”；"});
      }
    }
  }

  const long found = author_table.find_row(equals(author_column::segment, std::u16string(segment)), 1, rows);
  if (found <= 0) {
    append_line(process, {u"根据指定的段“", segment, u"”进行检索，未发现对应的姓氏著者号主号码！"});
    return {};
  }
  const std::int32_t row = static_cast<std::int32_t>(found);
  const auto table_value =
      static_cast<std::int16_t>(cell_number(author_table, author_column::subdivision_table, row));
  const std::int16_t main_number = decode_main_number(author_table, row);
  const std::u16string letter = first_upper(cell_view(author_table, author_column::reading, row));
  const std::u16string base = letter + number_text(main_number);
  append_line(process, {u"根据指定的段“", segment, u"”和第一部分汉字进行检索，发现对应的姓氏著者号主号码为“",
                        base, u"”！"});

  if (table_value <= 0) {
    append_line(process, {u"对应的姓氏著者号主号码“", base,
                          u"”没有复分表，所以最终著者号就是著者号主号码，为“", base, u"”！"});
    return base;
  }
  append_line(process,
              {u"对应的姓氏著者号主号码“", base, u"”有复分表，对应的表值为“", decimal(table_value), u"”！"});

  std::u16string result;
  if (is_double_name(given_name.size())) {
    // The third character's pinyin: the given name's second.
    const std::u16string third_reading = cleaned_pinyin(read_given(1));
    const std::int16_t subdivision =
        subdivision_number(table_value, true, subdivision_letter(true, third_reading));
    append_line(process, {u"当前名称是双名，第三字拼音为“", third_reading, u"”根据表值，检索出复分号为“",
                          decimal(subdivision), u"”！"});
    result = letter + number_text(main_number + subdivision);
    append_line(process, {u"将著者号主号码和复分号合并，最终著者号为“", result, u"”！"});
  } else if (given_name.size() == 1) {
    const std::u16string last = subdivision_letter(false, given_reading);
    if (!last.empty()) {
      const std::int16_t subdivision = subdivision_number(table_value, false, last);
      append_line(process, {u"当前名称是单名，第二字拼音为“", given_reading, u"”根据尾字母“", last,
                            u"”和表值，检索出复分号为“", decimal(subdivision), u"”！"});
      result = letter + number_text(main_number + subdivision);
      append_line(process, {u"将著者号主号码和复分号合并，最终著者号为“", result, u"”！"});
    } else {
      append_line(process, {u"当前名称是单名，第二字拼音为“", given_reading, u"”根据表值，检索出复分号为“",
                            decimal(table_value), u"”，但是第二字没有尾字母！"});
      result = base;
      append_line(process, {u"所以最终著者号就是著者号主号码，为“", result, u"”！"});
    }
  } else {
    result = base;
    append_line(process, {u"因为当前无名，所以最终著者号就是著者号主号码，为“", result, u"”！"});
  }
  return result;
}

std::u16string number_for_split(const std::u16string& surname, const std::u16string& given_name,
                                std::u16string& process, reference_table& author_table,
                                const reference_table& dictionary, const question_chooser& chooser,
                                const reading_hints* usual, answered_question* last) {
  author_table.select(equals(author_column::word, surname));
  std::int32_t rows = static_cast<std::int32_t>(author_table.row_count());
  std::u16string surname_reading;

  if (rows > 1) {
    std::int16_t distinct = 1;
    each_listed_reading(author_table, rows, [&](std::u16string_view, bool another) {
      if (another) ++distinct;
    });
    if (distinct > 1) {
      surname_reading =
          polyphonic_reading(surname, given_name, process, author_table, rows, chooser, usual, last);
      author_table.select(
          both(equals(author_column::word, surname), equals(author_column::reading, surname_reading)));
      rows = static_cast<std::int32_t>(author_table.row_count());
    } else {
      append_line(process, {u"判断指定的\"", surname, u"\"是否为多音字或词，结果发现不是多音字或词！"});
      surname_reading = cell_view(author_table, author_column::reading, rows);
    }
  } else if (rows == 1) {
    surname_reading = cell_view(author_table, author_column::reading, 1);
  } else if (surname.size() == 1) {
    return rare_surname_number(surname, process, author_table, dictionary);
  }

  if (rows > 0) {
    const auto whole = whole_name_readings(surname, given_name, usual);
    return compose_number(surname, given_name, process, author_table, dictionary, surname_reading, rows,
                          whole.empty() ? nullptr : &whole);
  }
  return {};
}

std::vector<std::u16string> whole_name_readings(const std::u16string& surname, const std::u16string& given_name,
                                                const reading_hints* usual) {
  if (given_name.empty()) return {};
  auto syllables = whole_name_syllables(surname + given_name, usual);
  if (!syllables.empty())
    syllables.erase(syllables.begin(), syllables.begin() + static_cast<std::ptrdiff_t>(surname.size()));
  return syllables;
}

}  // namespace zzh
