// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/reference_table.h"

#include <algorithm>
#include <bit>
#include <fstream>
#include <istream>

#include "data/tsv_reader.h"
#include "util/text_utils.h"

namespace zzh {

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

reference_table::reference_table(const table_definition& definition)
    : m_rows(std::make_shared<const table_rows>(definition)) {}

reference_table::reference_table(std::shared_ptr<const table_rows> rows) : m_rows(std::move(rows)) {
  filter();
}

long reference_table::loaded(std::shared_ptr<table_rows> lo_rows) {
  const std::size_t li_before = m_rows->row_count();
  m_rows = std::move(lo_rows);
  filter();
  return static_cast<long>(m_rows->row_count() - li_before);
}

long reference_table::importfile(const std::filesystem::path& file) {
  std::error_code ec;
  // A directory opens as a stream on some systems and reads as empty: it is no readable file.
  if (!std::filesystem::is_regular_file(file, ec)) return -1;
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  const auto li_size = std::filesystem::file_size(file, ec);
  // New rows go into a copy (of no rows, as a rule), so views sharing the old rows keep them.
  auto lo_rows = std::make_shared<table_rows>(*m_rows);
  if (!read_tsv(in, *lo_rows, ec ? 0 : static_cast<std::size_t>(li_size))) return -1;
  return loaded(std::move(lo_rows));
}

long reference_table::importfile(std::istream& in) {
  auto lo_rows = std::make_shared<table_rows>(*m_rows);
  if (!read_tsv(in, *lo_rows, 0)) return -1;
  return loaded(std::move(lo_rows));
}

long reference_table::import_text(std::u16string_view text) {
  auto lo_rows = std::make_shared<table_rows>(*m_rows);
  read_tsv_text(text, *lo_rows);
  return loaded(std::move(lo_rows));
}

bool reference_table::key_range_of(const compiled_comparison& part, key_range& range) const {
  if (!m_use_indexes || !m_rows->is_key_column(part.column)) return false;
  const key_index& lo_index = m_rows->index(part.column);
  range = part.op == comparison::kind::equals ? lo_index.equal_range(*m_rows, part.column, part.value)
                                              : lo_index.at_most_range(*m_rows, part.column, part.value);
  return true;
}

bool reference_table::in_file_order(const key_range& range) const {
  // Equal texts keep file order among themselves; a range of several texts only in a sorted column.
  return range.m_equal || m_rows->index(range.m_column).sorted();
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

bool reference_table::meets(std::size_t full_row, const std::vector<compiled_comparison>& cond) const {
  const table_rows& lo_rows = *m_rows;
  for (const auto& part : cond) {
    const std::u16string_view ls_cell = lo_rows.text_cell(full_row, part.column);
    // Values are literals: equality is identity of code units, "at most" the code-unit order.
    const bool lb_holds =
        part.op == comparison::kind::equals ? ls_cell == part.value : !text_less(part.value, ls_cell);
    if (!lb_holds) return false;
  }
  return true;
}

bool reference_table::setfilter(condition cond) {
  bool lb_ok = false;
  auto lds_cond = compile(cond, lb_ok);
  if (!lb_ok) return false;
  m_condition = std::move(lds_cond);
  return true;
}

void reference_table::filter_by_scan(const std::vector<compiled_comparison>& cond) {
  const std::size_t li_rows = m_rows->row_count();
  for (std::size_t r = 0; r < li_rows; ++r)
    if (meets(r, cond)) m_visible.push_back(static_cast<std::uint32_t>(r));
  m_view = view_kind::list;
  m_count = m_visible.size();
}

bool reference_table::filter() {
  m_visible.clear();
  m_first = 0;
  if (m_condition.empty()) {
    m_view = view_kind::rows;
    m_count = m_rows->row_count();
    return true;
  }
  // The narrowest key range among the comparisons supplies the candidates.
  key_range lo_best;
  bool lb_keyed = false;
  for (const auto& part : m_condition) {
    key_range lo_range;
    if (key_range_of(part, lo_range) && (!lb_keyed || lo_range.size() < lo_best.size())) {
      lo_best = lo_range;
      lb_keyed = true;
    }
  }
  if (!lb_keyed) {
    filter_by_scan(m_condition);
    return true;
  }
  const key_index& lo_index = m_rows->index(lo_best.m_column);
  if (m_condition.size() == 1 && in_file_order(lo_best)) {
    // The range itself is the view: no row is copied.
    m_view = lo_index.sorted() ? view_kind::rows : view_kind::key;
    m_view_column = lo_best.m_column;
    m_first = lo_best.m_begin;
    m_count = lo_best.size();
    return true;
  }
  for (std::size_t p = lo_best.m_begin; p < lo_best.m_end; ++p) {
    const std::uint32_t li_row = lo_index.row_at(p);
    if (meets(li_row, m_condition)) m_visible.push_back(li_row);
  }
  if (!in_file_order(lo_best)) std::sort(m_visible.begin(), m_visible.end());
  m_view = view_kind::list;
  m_count = m_visible.size();
  return true;
}

std::size_t reference_table::full_row_of(long visible_row) const {
  const auto li_pos = static_cast<std::size_t>(visible_row - 1);
  switch (m_view) {
    case view_kind::rows:
      return m_first + li_pos;
    case view_kind::key:
      return m_rows->index(m_view_column).row_at(m_first + li_pos);
    case view_kind::list:
      break;
  }
  return m_visible[li_pos];
}

long reference_table::find_by_scan(const std::vector<compiled_comparison>& cond, long start, long end) const {
  for (long r = start; r <= end; ++r)
    if (meets(full_row_of(r), cond)) return r;
  return 0;
}

long reference_table::find_by_key(const std::vector<compiled_comparison>& cond, const key_range& range,
                                  long start, long end) const {
  // The range's rows ascend in file order, as the visible rows do: walk those between the first and
  // the last visible row of the window, and take the first that is visible and meets every part.
  const key_index& lo_index = m_rows->index(range.m_column);
  const std::size_t li_low = full_row_of(start), li_high = full_row_of(end);
  std::size_t p =
      first_position(range.m_begin, range.m_end, [&](std::size_t q) { return lo_index.row_at(q) >= li_low; });
  for (; p < range.m_end; ++p) {
    const std::size_t li_row = lo_index.row_at(p);
    if (li_row > li_high) break;
    long ll_visible = 0;
    if (m_view == view_kind::rows) {
      ll_visible = static_cast<long>(li_row - m_first) + 1;
    } else {
      const auto li_pos =
          first_position(static_cast<std::size_t>(start), static_cast<std::size_t>(end) + 1,
                         [&](std::size_t v) { return full_row_of(static_cast<long>(v)) >= li_row; });
      if (full_row_of(static_cast<long>(li_pos)) != li_row) continue;
      ll_visible = static_cast<long>(li_pos);
    }
    if (meets(li_row, cond)) return ll_visible;
  }
  return 0;
}

long reference_table::find(const condition& cond, long start, long end) const {
  bool lb_ok = false;
  const auto lds_cond = compile(cond, lb_ok);
  if (!lb_ok) return 0;
  const long ll_count = rowcount();
  if (start < 1) start = 1;
  if (end > ll_count) end = ll_count;
  if (start > end) return 0;
  // A key range pays off when it holds fewer rows of the window than the window has rows; a window
  // of a few rows (one surname's segments) is simply read.
  const auto li_window = static_cast<std::size_t>(end - start + 1);
  if (li_window <= 8) return find_by_scan(lds_cond, start, end);
  const std::size_t li_low = full_row_of(start), li_high = full_row_of(end);
  key_range lo_best;
  std::size_t li_best_cost = li_window;
  for (const auto& part : lds_cond) {
    key_range lo_range;
    if (!key_range_of(part, lo_range) || !in_file_order(lo_range)) continue;
    const key_index& lo_index = m_rows->index(part.column);
    lo_range.m_begin = first_position(lo_range.m_begin, lo_range.m_end,
                                      [&](std::size_t q) { return lo_index.row_at(q) >= li_low; });
    const std::size_t li_end = first_position(lo_range.m_begin, lo_range.m_end,
                                              [&](std::size_t q) { return lo_index.row_at(q) > li_high; });
    std::size_t li_cost = li_end - lo_range.m_begin;
    if (m_view != view_kind::rows) li_cost *= static_cast<std::size_t>(std::bit_width(li_window));
    if (li_cost < li_best_cost) {
      li_best_cost = li_cost;
      lo_best = lo_range;
      lo_best.m_end = li_end;
    }
  }
  if (lo_best.m_column < 0) return find_by_scan(lds_cond, start, end);
  return find_by_key(lds_cond, lo_best, start, end);
}

std::optional<std::u16string_view> reference_table::text_at(int column, long row) const {
  if (column < 0 || static_cast<std::size_t>(column) >= m_rows->column_count() || row < 1 || row > rowcount())
    return std::nullopt;
  return m_rows->text_cell(full_row_of(row), column);
}

std::optional<std::int32_t> reference_table::number_at(int column, long row) const {
  if (column < 0 || static_cast<std::size_t>(column) >= m_rows->column_count() || row < 1 || row > rowcount())
    return std::nullopt;
  const std::size_t li_row = full_row_of(row);
  if (!m_rows->is_number_column(column)) {
    // A text column reads as its decimal value, as a number field is read.
    return parse_number_field(m_rows->text_cell(li_row, column));
  }
  return m_rows->number_cell(li_row, column);
}

std::optional<std::u16string> reference_table::get_text(std::string_view column, long row) const {
  const int li_column = column_index(column);
  if (li_column < 0 || row < 1 || row > rowcount()) return std::nullopt;
  const std::size_t li_row = full_row_of(row);
  if (m_rows->is_number_column(li_column)) {
    // Number columns read back as the decimal text of their value.
    return utf8_to_u16(std::to_string(m_rows->number_cell(li_row, li_column)));
  }
  return std::u16string(m_rows->text_cell(li_row, li_column));
}

std::optional<std::int32_t> reference_table::get_number(std::string_view column, long row) const {
  return number_at(column_index(column), row);
}

}  // namespace zzh
