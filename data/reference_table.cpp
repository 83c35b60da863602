// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/reference_table.h"

#include <charconv>
#include <istream>
#include <iterator>
#include <limits>

#include "data/file_io.h"
#include "util/text_utils.h"

namespace zzh {

const table_definition& d_chinaword() {
  static const table_definition def{
      "d_chinaword",
      {{"c_index", column_kind::text}, {"c_word", column_kind::text}, {"c_spell", column_kind::text}}};
  return def;
}

const table_definition& dw_zzhmb_sele() {
  static const table_definition def{"dw_zzhmb_sele",
                                    {{"s_word", column_kind::text},
                                     {"s_py", column_kind::text},
                                     {"s_sc", column_kind::text},
                                     {"l_no", column_kind::number},
                                     {"l_ff", column_kind::number}}};
  return def;
}

condition equals(std::string column, std::u16string value) {
  return condition{{comparison{std::move(column), comparison::kind::equals, std::move(value)}}};
}

condition at_most(std::string column, std::u16string value) {
  return condition{{comparison{std::move(column), comparison::kind::at_most, std::move(value)}}};
}

condition both(condition a, condition b) {
  for (auto& part : b.parts) a.parts.push_back(std::move(part));
  return a;
}

namespace {

// A number field is a decimal integer with an optional sign, surrounded by nothing but spaces;
// anything else, or a value outside the signed 32-bit range, reads as 0.
std::int32_t parse_number(std::u16string_view field) {
  while (!field.empty() && field.front() == u' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == u' ') field.remove_suffix(1);
  if (field.empty() || field.size() > 12) return 0;
  std::string ls_ascii;
  for (char16_t c : field) {
    if (c > 0x7F) return 0;
    ls_ascii.push_back(static_cast<char>(c));
  }
  const char* lp_begin = ls_ascii.data();
  if (*lp_begin == '+') ++lp_begin;
  std::int32_t ll_value = 0;
  const auto [lp_end, ec] = std::from_chars(lp_begin, ls_ascii.data() + ls_ascii.size(), ll_value);
  if (ec != std::errc() || lp_end != ls_ascii.data() + ls_ascii.size()) return 0;
  return ll_value;
}

}  // namespace

reference_table::reference_table(const table_definition& definition) : m_definition(definition) {}

int reference_table::column_index(std::string_view column) const {
  for (std::size_t i = 0; i < m_definition.columns.size(); ++i)
    if (m_definition.columns[i].name == column) return static_cast<int>(i);
  return -1;
}

long reference_table::importfile(const std::filesystem::path& file) {
  auto lo_text = read_utf8_file(file);
  if (!lo_text) return -1;
  return import_text(*lo_text);
}

long reference_table::importfile(std::istream& in) {
  std::string ls_bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return -1;
  return import_text(utf8_to_u16(ls_bytes));
}

long reference_table::import_text(std::u16string_view text) {
  const std::size_t li_before = m_row_count;
  std::size_t li_start = 0;
  while (li_start < text.size()) {
    std::size_t li_end = text.find(u'\n', li_start);
    if (li_end == std::u16string_view::npos) li_end = text.size();
    std::u16string_view ls_line = text.substr(li_start, li_end - li_start);
    if (!ls_line.empty() && ls_line.back() == u'\r') ls_line.remove_suffix(1);
    if (!ls_line.empty()) append_row(ls_line);
    li_start = li_end + 1;
  }
  filter();
  return static_cast<long>(m_row_count - li_before);
}

void reference_table::append_row(std::u16string_view line) {
  const std::size_t li_columns = m_definition.columns.size();
  std::size_t li_field_start = 0;
  for (std::size_t c = 0; c < li_columns; ++c) {
    std::u16string_view ls_field;
    if (li_field_start <= line.size()) {
      std::size_t li_tab = line.find(u'\t', li_field_start);
      if (li_tab == std::u16string_view::npos) li_tab = line.size();
      ls_field = line.substr(li_field_start, li_tab - li_field_start);
      li_field_start = li_tab + 1;
    }
    const auto li_begin = static_cast<std::uint32_t>(m_pool.size());
    m_pool.append(ls_field);
    m_offsets.push_back(li_begin);
    m_offsets.push_back(static_cast<std::uint32_t>(m_pool.size()));
    m_numbers.push_back(m_definition.columns[c].kind == column_kind::number ? parse_number(ls_field) : 0);
  }
  ++m_row_count;
}

std::vector<reference_table::compiled_comparison> reference_table::compile(const condition& cond,
                                                                           bool& ok) const {
  std::vector<compiled_comparison> lds_out;
  ok = true;
  for (const auto& part : cond.parts) {
    const int li_column = column_index(part.column);
    if (li_column < 0) ok = false;
    lds_out.push_back({li_column, part.op, part.value});
  }
  return lds_out;
}

std::u16string_view reference_table::text_cell(std::size_t full_row, int column) const {
  const std::size_t li_cell = full_row * m_definition.columns.size() + static_cast<std::size_t>(column);
  const std::uint32_t li_begin = m_offsets[2 * li_cell];
  const std::uint32_t li_end = m_offsets[2 * li_cell + 1];
  return std::u16string_view(m_pool).substr(li_begin, li_end - li_begin);
}

bool reference_table::meets(std::size_t full_row, const std::vector<compiled_comparison>& cond) const {
  for (const auto& part : cond) {
    const std::u16string_view ls_cell = text_cell(full_row, part.column);
    // Values are literals: equality is identity of code units, "at most" the code-unit order.
    const bool lb_holds =
        part.op == comparison::kind::equals ? ls_cell == part.value : !text_less(part.value, ls_cell);
    if (!lb_holds) return false;
  }
  return true;
}

bool reference_table::setfilter(condition cond) {
  bool lb_ok = false;
  compile(cond, lb_ok);
  if (!lb_ok) return false;
  m_condition = std::move(cond);
  return true;
}

bool reference_table::filter() {
  bool lb_ok = false;
  const auto lds_cond = compile(m_condition, lb_ok);
  if (lds_cond.empty()) {
    m_all_visible = true;
    m_visible.clear();
    return true;
  }
  m_all_visible = false;
  m_visible.clear();
  for (std::size_t r = 0; r < m_row_count; ++r)
    if (meets(r, lds_cond)) m_visible.push_back(static_cast<std::uint32_t>(r));
  return true;
}

long reference_table::rowcount() const {
  return m_all_visible ? static_cast<long>(m_row_count) : static_cast<long>(m_visible.size());
}

std::size_t reference_table::full_row_of(long visible_row) const {
  return m_all_visible ? static_cast<std::size_t>(visible_row - 1)
                       : m_visible[static_cast<std::size_t>(visible_row - 1)];
}

long reference_table::find(const condition& cond, long start, long end) const {
  bool lb_ok = false;
  const auto lds_cond = compile(cond, lb_ok);
  if (!lb_ok) return 0;
  const long ll_count = rowcount();
  if (start < 1) start = 1;
  if (end > ll_count) end = ll_count;
  for (long r = start; r <= end; ++r)
    if (meets(full_row_of(r), lds_cond)) return r;
  return 0;
}

std::optional<std::u16string> reference_table::get_text(std::string_view column, long row) const {
  const int li_column = column_index(column);
  if (li_column < 0 || row < 1 || row > rowcount()) return std::nullopt;
  const std::size_t li_row = full_row_of(row);
  if (m_definition.columns[static_cast<std::size_t>(li_column)].kind == column_kind::number) {
    // Number columns read back as the decimal text of their value.
    const auto ll_value =
        m_numbers[li_row * m_definition.columns.size() + static_cast<std::size_t>(li_column)];
    return utf8_to_u16(std::to_string(ll_value));
  }
  return std::u16string(text_cell(li_row, li_column));
}

std::optional<std::int32_t> reference_table::get_number(std::string_view column, long row) const {
  const int li_column = column_index(column);
  if (li_column < 0 || row < 1 || row > rowcount()) return std::nullopt;
  const std::size_t li_row = full_row_of(row);
  if (m_definition.columns[static_cast<std::size_t>(li_column)].kind == column_kind::text)
    return parse_number(text_cell(li_row, li_column));
  return m_numbers[li_row * m_definition.columns.size() + static_cast<std::size_t>(li_column)];
}

}  // namespace zzh
