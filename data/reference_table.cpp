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

condition equals(int column, std::u16string value) {
  return condition{{comparison{column, comparison::kind::equals, std::move(value)}}};
}

condition at_most(int column, std::u16string value) {
  return condition{{comparison{column, comparison::kind::at_most, std::move(value)}}};
}

condition both(condition a, condition b) {
  for (auto& part : b.parts) a.parts.push_back(std::move(part));
  return a;
}

reference_table::reference_table(const table_definition& definition)
    : m_rows(std::make_shared<const table_rows>(definition)) {}

reference_table::reference_table(std::shared_ptr<const table_rows> rows) : m_rows(std::move(rows)) {
  select();
}

long reference_table::loaded(std::shared_ptr<table_rows> rows) {
  const std::size_t before = m_rows->row_count();
  m_rows = std::move(rows);
  select();
  return static_cast<long>(m_rows->row_count() - before);
}

long reference_table::load_rows(const std::filesystem::path& file) {
  std::error_code ec;
  // A directory opens as a stream on some systems and reads as empty: it is no readable file.
  if (!std::filesystem::is_regular_file(file, ec)) return -1;
  std::ifstream in(file, std::ios::binary);
  if (!in) return -1;
  const auto size = std::filesystem::file_size(file, ec);
  // New rows go into a copy (of no rows, as a rule), so views sharing the old rows keep them.
  auto rows = std::make_shared<table_rows>(*m_rows);
  if (!read_tsv(in, *rows, ec ? 0 : static_cast<std::size_t>(size))) return -1;
  return loaded(std::move(rows));
}

long reference_table::load_rows(std::istream& in) {
  auto rows = std::make_shared<table_rows>(*m_rows);
  if (!read_tsv(in, *rows, 0)) return -1;
  return loaded(std::move(rows));
}

long reference_table::load_utf8(std::string_view bytes) {
  auto rows = std::make_shared<table_rows>(*m_rows);
  read_tsv_utf8(bytes, *rows);
  return loaded(std::move(rows));
}

long reference_table::load_text(std::u16string_view text) {
  auto rows = std::make_shared<table_rows>(*m_rows);
  read_tsv_text(text, *rows);
  return loaded(std::move(rows));
}

bool reference_table::key_range_of(const comparison& part, key_range& range) const {
  if (!m_use_indexes || !m_rows->is_key_column(part.column) || !m_rows->index_pays_off(part.column))
    return false;
  const key_index& index = m_rows->index(part.column);
  range = part.op == comparison::kind::equals ? index.equal_range(*m_rows, part.column, part.value)
                                              : index.at_most_range(*m_rows, part.column, part.value);
  return true;
}

bool reference_table::in_file_order(const key_range& range) const {
  // Equal texts keep file order among themselves; a range of several texts only in a sorted column.
  return range.m_equal || m_rows->index(range.m_column).sorted();
}

bool reference_table::valid(const condition& cond) const {
  for (const auto& part : cond.parts)
    if (part.column < 0 || static_cast<std::size_t>(part.column) >= m_rows->column_count()) return false;
  return true;
}

bool reference_table::meets(std::size_t full_row, const std::vector<comparison>& cond) const {
  const table_rows& rows = *m_rows;
  for (const auto& part : cond) {
    const std::u16string_view cell = rows.text_cell(full_row, part.column);
    // Values are literals: equality is identity of code units, "at most" the code-unit order.
    const bool holds =
        part.op == comparison::kind::equals ? cell == part.value : !text_less(part.value, cell);
    if (!holds) return false;
  }
  return true;
}

bool reference_table::set_condition(condition cond) {
  if (!valid(cond)) return false;
  m_condition = std::move(cond.parts);
  return true;
}

void reference_table::select_by_scan(const std::vector<comparison>& cond) {
  const std::size_t rows = m_rows->row_count();
  for (std::size_t r = 0; r < rows; ++r)
    if (meets(r, cond)) m_visible.push_back(static_cast<std::uint32_t>(r));
  m_view = view_kind::list;
  m_count = m_visible.size();
}

bool reference_table::select(condition cond) {
  // An unknown column records nothing, and the view stays as the last selection left it.
  if (!set_condition(std::move(cond))) return false;
  return select();
}

bool reference_table::select() {
  m_visible.clear();
  m_first = 0;
  if (m_condition.empty()) {
    m_view = view_kind::rows;
    m_count = m_rows->row_count();
    return true;
  }
  // The narrowest key range among the comparisons supplies the candidates.
  key_range best;
  bool keyed = false;
  for (const auto& part : m_condition) {
    key_range range;
    if (key_range_of(part, range) && (!keyed || range.size() < best.size())) {
      best = range;
      keyed = true;
    }
  }
  if (!keyed) {
    select_by_scan(m_condition);
    return true;
  }
  const key_index& index = m_rows->index(best.m_column);
  if (m_condition.size() == 1 && in_file_order(best)) {
    // The range itself is the view: no row is copied.
    m_view = index.sorted() ? view_kind::rows : view_kind::key;
    m_view_column = best.m_column;
    m_first = best.m_begin;
    m_count = best.size();
    return true;
  }
  for (std::size_t p = best.m_begin; p < best.m_end; ++p) {
    const std::uint32_t row = index.row_at(p);
    if (meets(row, m_condition)) m_visible.push_back(row);
  }
  if (!in_file_order(best)) std::sort(m_visible.begin(), m_visible.end());
  m_view = view_kind::list;
  m_count = m_visible.size();
  return true;
}

std::size_t reference_table::full_row_of(long visible_row) const {
  const auto pos = static_cast<std::size_t>(visible_row - 1);
  switch (m_view) {
    case view_kind::rows:
      return m_first + pos;
    case view_kind::key:
      return m_rows->index(m_view_column).row_at(m_first + pos);
    case view_kind::list:
      break;
  }
  return m_visible[pos];
}

long reference_table::find_by_scan(const std::vector<comparison>& cond, long start, long end) const {
  for (long r = start; r <= end; ++r)
    if (meets(full_row_of(r), cond)) return r;
  return 0;
}

long reference_table::find_by_key(const std::vector<comparison>& cond, const key_range& range, long start,
                                  long end) const {
  // The range's rows ascend in file order, as the visible rows do: walk those between the first and
  // the last visible row of the window, and take the first that is visible and meets every part.
  const key_index& index = m_rows->index(range.m_column);
  const std::size_t low = full_row_of(start), high = full_row_of(end);
  std::size_t p =
      first_position(range.m_begin, range.m_end, [&](std::size_t q) { return index.row_at(q) >= low; });
  for (; p < range.m_end; ++p) {
    const std::size_t row = index.row_at(p);
    if (row > high) break;
    long visible = 0;
    if (m_view == view_kind::rows) {
      visible = static_cast<long>(row - m_first) + 1;
    } else {
      const auto pos =
          first_position(static_cast<std::size_t>(start), static_cast<std::size_t>(end) + 1,
                         [&](std::size_t v) { return full_row_of(static_cast<long>(v)) >= row; });
      if (full_row_of(static_cast<long>(pos)) != row) continue;
      visible = static_cast<long>(pos);
    }
    if (meets(row, cond)) return visible;
  }
  return 0;
}

long reference_table::find_row(const condition& cond, long start, long end) const {
  if (!valid(cond)) return 0;
  const std::vector<comparison>& parts = cond.parts;
  const long count = row_count();
  if (start < 1) start = 1;
  if (end > count) end = count;
  if (start > end) return 0;
  // A key range pays off when it holds fewer rows of the window than the window has rows; a window
  // of a few rows (one surname's segments) is simply read.
  const auto window = static_cast<std::size_t>(end - start + 1);
  if (window <= 8) return find_by_scan(parts, start, end);
  const std::size_t low = full_row_of(start), high = full_row_of(end);
  key_range best;
  std::size_t best_cost = window;
  for (const auto& part : parts) {
    key_range range;
    if (!key_range_of(part, range) || !in_file_order(range)) continue;
    const key_index& index = m_rows->index(part.column);
    range.m_begin =
        first_position(range.m_begin, range.m_end, [&](std::size_t q) { return index.row_at(q) >= low; });
    const std::size_t range_end =
        first_position(range.m_begin, range.m_end, [&](std::size_t q) { return index.row_at(q) > high; });
    std::size_t cost = range_end - range.m_begin;
    if (m_view != view_kind::rows) cost *= static_cast<std::size_t>(std::bit_width(window));
    if (cost < best_cost) {
      best_cost = cost;
      best = range;
      best.m_end = range_end;
    }
  }
  if (best.m_column < 0) return find_by_scan(parts, start, end);
  return find_by_key(parts, best, start, end);
}

std::optional<std::u16string_view> reference_table::text_at(int column, long row) const {
  if (column < 0 || static_cast<std::size_t>(column) >= m_rows->column_count() || row < 1 ||
      row > row_count())
    return std::nullopt;
  return m_rows->text_cell(full_row_of(row), column);
}

std::optional<std::int32_t> reference_table::number_at(int column, long row) const {
  if (column < 0 || static_cast<std::size_t>(column) >= m_rows->column_count() || row < 1 ||
      row > row_count())
    return std::nullopt;
  const std::size_t full_row = full_row_of(row);
  if (!m_rows->is_number_column(column)) {
    // A text column reads as its decimal value, as a number field is read.
    return parse_number_field(m_rows->text_cell(full_row, column));
  }
  return m_rows->number_cell(full_row, column);
}

std::optional<std::u16string> reference_table::get_text(std::string_view column, long row) const {
  const int index = column_index(column);
  if (index < 0 || row < 1 || row > row_count()) return std::nullopt;
  const std::size_t full_row = full_row_of(row);
  if (m_rows->is_number_column(index)) {
    // Number columns read back as the decimal text of their value.
    return utf8_to_u16(std::to_string(m_rows->number_cell(full_row, index)));
  }
  return std::u16string(m_rows->text_cell(full_row, index));
}

std::optional<std::int32_t> reference_table::get_number(std::string_view column, long row) const {
  return number_at(column_index(column), row);
}

}  // namespace zzh
