// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/guf_get_authornumber.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/guf_get_author_pinyin.h"
#include "engine/guf_get_authornumber_sub.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// The author number table's columns, looked up once per call rather than by name at every cell.
struct author_columns {
  int s_word, s_py, s_sc, l_no, l_ff;
  explicit author_columns(const reference_table& lds)
      : s_word(lds.column_index("s_word")),
        s_py(lds.column_index("s_py")),
        s_sc(lds.column_index("s_sc")),
        l_no(lds.column_index("l_no")),
        l_ff(lds.column_index("l_ff")) {}
};

// Rows read here are always within 1..rowcount; an out-of-range read yields the empty text.
std::u16string_view cell_view(const reference_table& lds, int column, std::int32_t row) {
  return lds.text_at(column, row).value_or(std::u16string_view());
}

std::int32_t cell_number(const reference_table& lds, int column, std::int32_t row) {
  return lds.number_at(column, row).value_or(0);
}

// Appends one process line from its pieces, growing the text once.
void append_line(std::u16string& ls_msg, std::initializer_list<std::u16string_view> pieces) {
  std::size_t li_size = ls_msg.size() + 1;
  for (const auto piece : pieces) li_size += piece.size();
  if (li_size > ls_msg.capacity()) ls_msg.reserve(std::max(li_size, 2 * ls_msg.capacity()));
  for (const auto piece : pieces) ls_msg.append(piece);
  ls_msg.push_back(u'\n');
}

// A given name's reading as segments compare it: upper case, without its tone digit.
std::u16string cleaned_pinyin(const std::u16string& ls_py) {
  std::u16string ls_clean = to_upper(ls_py);
  if (!ls_clean.empty() && ls_clean.back() >= u'0' && ls_clean.back() <= u'9') ls_clean.pop_back();
  return ls_clean;
}

std::u16string first_upper(std::u16string_view ls_text) { return to_upper(ls_text.substr(0, 1)); }

std::u16string decimal(std::int32_t ll_value) { return utf8_to_u16(std::to_string(ll_value)); }

// A rare surname (冷僻字): a single character that the table does not hold. The nearest reading at or
// before its own lends its number with ".91"; without one of the same initial it is the letter + "000".
std::u16string rare_surname_number(const std::u16string& ls_zzx, bool lb_default, std::u16string& ls_msg,
                                   reference_table& lds_zzhmk, const reference_table& lds_pyk) {
  const author_columns lo_col(lds_zzhmk);
  const std::u16string ls_rare_py = guf_get_author_pinyin(ls_zzx, lb_default, lds_pyk);
  const std::u16string ls_letter = first_upper(ls_rare_py);
  const auto lf_no_close = [&] {
    append_line(ls_msg, {u"指定的\"", ls_zzx, u"\"为姓氏冷撇字，读“", ls_rare_py,
                         u"”，没有相近的拼音，按规定，取首拼+000作为著者号！"});
  };

  // The full reading first; shorter prefixes only while no row at all sorts at or before the probe.
  std::u16string ls_probe = ls_rare_py;
  // A 32-bit count: in a large table more than 32767 rows can sort at or before the probe, and a
  // 16-bit count would wrap negative and lose the nearest reading.
  std::int32_t ll_probe_count = 0;
  while (!ls_probe.empty() && ll_probe_count < 1) {
    lds_zzhmk.setfilter(at_most("s_py", ls_probe));
    lds_zzhmk.filter();
    ll_probe_count = static_cast<std::int32_t>(lds_zzhmk.rowcount());
    ls_probe.pop_back();
  }
  if (ll_probe_count < 1) {
    lf_no_close();
    return ls_letter + u"000";
  }
  const std::int32_t ll_row = ll_probe_count;
  if (ls_letter != first_upper(cell_view(lds_zzhmk, lo_col.s_py, ll_row))) {
    lf_no_close();
    return ls_letter + u"000";
  }
  const std::int16_t li_mainno = guf_decode_mainno(lds_zzhmk, ll_row);
  const std::u16string ls_result = ls_letter + number_text(li_mainno) + u".91";
  append_line(ls_msg, {u"指定的\"", ls_zzx, u"\"为姓氏冷撇字，读“", ls_rare_py, u"”，用汉字“",
                       cell_view(lds_zzhmk, lo_col.s_word, ll_row),
                       u"”进行替代，并取号，末尾加.91,.92等(为了简化程序，生僻字仅取.91)，最终著者号为“",
                       ls_result, u"”！"});
  return ls_result;
}

}  // namespace

std::u16string number_text(std::int32_t ll_value) {
  const std::int64_t ll_magnitude = ll_value < 0 ? -static_cast<std::int64_t>(ll_value) : ll_value;
  std::u16string ls_digits = utf8_to_u16(std::to_string(ll_magnitude));
  if (ls_digits.size() < 3) ls_digits.insert(0, 3 - ls_digits.size(), u'0');
  return ll_value < 0 ? u"-" + ls_digits : ls_digits;
}

std::int32_t encode_mainno(std::int32_t ll_mainno, std::int32_t ll_ff, const std::u16string& ls_py) {
  std::int32_t ll_no = ll_mainno + ll_ff + static_cast<std::int32_t>(ls_py.size());
  if (!ls_py.empty()) ll_no += ls_py.front();
  if (ls_py.size() >= 2) ll_no += ls_py[ls_py.size() - 2];
  return ll_no;
}

std::int16_t guf_decode_mainno(const reference_table& lds_zzhmk, std::int32_t ll_row) {
  if (ll_row < 1 || ll_row > lds_zzhmk.rowcount()) return 0;
  const author_columns lo_col(lds_zzhmk);
  const std::u16string_view ls_py = cell_view(lds_zzhmk, lo_col.s_py, ll_row);
  // The stored l_no adds the table value, the reading's length and the codes of its first and
  // second-to-last letters to the main number; a one-letter reading has no second-to-last letter.
  std::int64_t ll_value = static_cast<std::int64_t>(cell_number(lds_zzhmk, lo_col.l_no, ll_row)) -
                          cell_number(lds_zzhmk, lo_col.l_ff, ll_row) -
                          static_cast<std::int64_t>(ls_py.size());
  if (!ls_py.empty()) ll_value -= ls_py.front();
  if (ls_py.size() >= 2) ll_value -= ls_py[ls_py.size() - 2];
  return static_cast<std::int16_t>(ll_value);
}

std::u16string guf_compose_authornumber(const std::u16string& ls_zzx, const std::u16string& ls_zzm,
                                        bool lb_default, std::u16string& ls_msg, reference_table& lds_zzhmk,
                                        const reference_table& lds_pyk, const std::u16string& ls_surname_py,
                                        std::int32_t ll_rows) {
  const author_columns lo_col(lds_zzhmk);
  append_line(ls_msg, {u"指定的第一部分\"", ls_zzx, u"\"首汉字读音为“", ls_surname_py, u"”！"});

  std::u16string_view ls_segment;
  std::u16string ls_given_py;
  if (ls_zzm.empty()) {
    // No given name: the surname's smallest segment.
    ls_segment = cell_view(lds_zzhmk, lo_col.s_sc, 1);
    for (std::int32_t r = 2; r <= ll_rows; ++r) {
      const std::u16string_view ls_row_segment = cell_view(lds_zzhmk, lo_col.s_sc, r);
      if (text_less(ls_row_segment, ls_segment)) ls_segment = ls_row_segment;
    }
    append_line(ls_msg,
                {u"指定的第二部分汉字为“空”，可以取最小分段作为当前分段，最小分段为“", ls_segment, u"”！"});
  } else {
    ls_given_py = cleaned_pinyin(guf_get_author_pinyin(ls_zzm, lb_default, lds_pyk));
    append_line(ls_msg, {u"指定的第二部分\"", ls_zzm, u"\"首汉字拼音为“", ls_given_py, u"”！"});
    // The segment is the greatest row segment that the given name's pinyin does not sort before.
    for (std::int32_t r = ll_rows; r >= 1; --r) {
      const std::u16string_view ls_row_segment = cell_view(lds_zzhmk, lo_col.s_sc, r);
      if (!text_less(ls_given_py, ls_row_segment)) {
        if (text_less(ls_segment, ls_row_segment)) {
          ls_segment = ls_row_segment;
          append_line(ls_msg, {u"指定的拼音\"", ls_given_py, u"\"在分段“", ls_row_segment,
                               u"”之中,并且当前分段最大，所以分段更新为“", ls_segment, u"”；"});
        } else {
          append_line(ls_msg, {u"指定的拼音\"", ls_given_py, u"\"虽然在分段“", ls_row_segment,
                               u"”之中,但是当前分段不是最大，所以分段保持为“", ls_segment, u"”；"});
        }
      } else {
        append_line(ls_msg, {u"指定的首拼\"", ls_given_py, u"\"不在分段“", ls_row_segment,
                             u"”之中,超过范围，所以分段保持为“", ls_segment, u"”；"});
      }
    }
  }

  const long ll_found = lds_zzhmk.find(equals("s_sc", std::u16string(ls_segment)), 1, ll_rows);
  if (ll_found <= 0) {
    append_line(ls_msg, {u"根据指定的段“", ls_segment, u"”进行检索，未发现对应的姓氏著者号主号码！"});
    return {};
  }
  const std::int32_t ll_row = static_cast<std::int32_t>(ll_found);
  const auto li_table = static_cast<std::int16_t>(cell_number(lds_zzhmk, lo_col.l_ff, ll_row));
  const std::int16_t li_mainno = guf_decode_mainno(lds_zzhmk, ll_row);
  const std::u16string ls_letter = first_upper(cell_view(lds_zzhmk, lo_col.s_py, ll_row));
  const std::u16string ls_base = ls_letter + number_text(li_mainno);
  append_line(ls_msg, {u"根据指定的段“", ls_segment,
                       u"”和第一部分汉字进行检索，发现对应的姓氏著者号主号码为“", ls_base, u"”！"});

  if (li_table <= 0) {
    append_line(ls_msg, {u"对应的姓氏著者号主号码“", ls_base,
                         u"”没有复分表，所以最终著者号就是著者号主号码，为“", ls_base, u"”！"});
    return ls_base;
  }
  append_line(ls_msg,
              {u"对应的姓氏著者号主号码“", ls_base, u"”有复分表，对应的表值为“", decimal(li_table), u"”！"});

  std::u16string ls_result;
  if (ls_zzm.size() > 1) {
    // Double name: the letter is the first of the third character's pinyin (the given name's second).
    const std::u16string ls_third_py =
        cleaned_pinyin(guf_get_author_pinyin(ls_zzm.substr(1), lb_default, lds_pyk));
    const std::int16_t li_subno = guf_get_authornumber_sub(li_table, true, ls_third_py.substr(0, 1));
    append_line(ls_msg, {u"当前名称是双名，第三字拼音为“", ls_third_py, u"”根据表值，检索出复分号为“",
                         decimal(li_subno), u"”！"});
    ls_result = ls_letter + number_text(li_mainno + li_subno);
    append_line(ls_msg, {u"将著者号主号码和复分号合并，最终著者号为“", ls_result, u"”！"});
  } else if (ls_zzm.size() == 1) {
    if (ls_given_py.size() > 1) {
      // Single name: the letter is the last of the given name's pinyin.
      const std::u16string ls_last = ls_given_py.substr(ls_given_py.size() - 1);
      const std::int16_t li_subno = guf_get_authornumber_sub(li_table, false, ls_last);
      append_line(ls_msg, {u"当前名称是单名，第二字拼音为“", ls_given_py, u"”根据尾字母“", ls_last,
                           u"”和表值，检索出复分号为“", decimal(li_subno), u"”！"});
      ls_result = ls_letter + number_text(li_mainno + li_subno);
      append_line(ls_msg, {u"将著者号主号码和复分号合并，最终著者号为“", ls_result, u"”！"});
    } else {
      append_line(ls_msg, {u"当前名称是单名，第二字拼音为“", ls_given_py, u"”根据表值，检索出复分号为“",
                           decimal(li_table), u"”，但是第二字没有尾字母！"});
      ls_result = ls_base;
      append_line(ls_msg, {u"所以最终著者号就是著者号主号码，为“", ls_result, u"”！"});
    }
  } else {
    ls_result = ls_base;
    append_line(ls_msg, {u"因为当前无名，所以最终著者号就是著者号主号码，为“", ls_result, u"”！"});
  }
  return ls_result;
}

std::u16string guf_get_authornumber(const std::u16string& ls_zzx, const std::u16string& ls_zzm,
                                    bool lb_default, std::u16string& ls_msg, reference_table& lds_zzhmk,
                                    const reference_table& lds_pyk, const pinyin_chooser& chooser) {
  const author_columns lo_col(lds_zzhmk);
  lds_zzhmk.setfilter(equals("s_word", ls_zzx));
  lds_zzhmk.filter();
  std::int32_t ll_rows = static_cast<std::int32_t>(lds_zzhmk.rowcount());
  std::u16string ls_surname_py;

  if (ll_rows > 1) {
    // Only changes between neighbouring rows count as another reading.
    std::u16string ls_readings;
    std::u16string_view ls_previous;
    std::int16_t li_distinct = 1;
    for (std::int32_t r = 1; r <= ll_rows; ++r) {
      const std::u16string_view ls_py = cell_view(lds_zzhmk, lo_col.s_py, r);
      if (ls_previous.empty()) {
        ls_previous = ls_py;
        ls_readings.append(ls_py);
        ls_readings.push_back(reading_separator);
      } else if (ls_py != ls_previous) {
        ++li_distinct;
        ls_readings.append(ls_py);
        ls_readings.push_back(reading_separator);
        ls_previous = ls_py;
      }
    }
    if (li_distinct > 1) {
      ls_readings += ls_zzx + reading_separator;
      const std::u16string ls_answer = chooser ? chooser(ls_readings) : std::u16string();
      if (ls_answer.empty()) {
        ls_surname_py = cell_view(lds_zzhmk, lo_col.s_py, 1);
        append_line(ls_msg,
                    {u"判断指定的\"", ls_zzx, u"\"是否为多音字或词，结果发现是多音字或词,并选择默认读音！"});
      } else {
        ls_surname_py = ls_answer;
        append_line(ls_msg,
                    {u"判断指定的\"", ls_zzx, u"\"是否为多音字或词，结果发现是多音字或词,并选择读音！"});
      }
      lds_zzhmk.setfilter(both(equals("s_word", ls_zzx), equals("s_py", ls_surname_py)));
      lds_zzhmk.filter();
      ll_rows = static_cast<std::int32_t>(lds_zzhmk.rowcount());
    } else {
      append_line(ls_msg, {u"判断指定的\"", ls_zzx, u"\"是否为多音字或词，结果发现不是多音字或词！"});
      ls_surname_py = cell_view(lds_zzhmk, lo_col.s_py, ll_rows);
    }
  } else if (ll_rows == 1) {
    ls_surname_py = cell_view(lds_zzhmk, lo_col.s_py, 1);
  } else if (ls_zzx.size() == 1) {
    return rare_surname_number(ls_zzx, lb_default, ls_msg, lds_zzhmk, lds_pyk);
  }

  if (ll_rows > 0)
    return guf_compose_authornumber(ls_zzx, ls_zzm, lb_default, ls_msg, lds_zzhmk, lds_pyk, ls_surname_py,
                                    ll_rows);
  return {};
}

}  // namespace zzh
