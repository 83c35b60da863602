// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The index of one key column of a table's rows: the rows in the order of their cell texts, ties in
// file order, so that the rows equal to a value, or at most a value, are one range of positions
// found by a hash probe or a few bisection steps instead of a pass over every row. Built once when
// the rows are loaded and never changed after, so any number of threads may read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zzh {

/// Code-unit order of the rules: character by character by code, a proper prefix sorting first.
/// (This is std::u16string's own ordering; the function names it for the readers of the rules.)
inline bool text_less(std::u16string_view a, std::u16string_view b) { return a < b; }

class table_rows;

/// Smallest position in [`low`, `high`) for which `after`(position) holds, `after` being false up
/// to some position and true from there on; `high` when it holds nowhere.
template <typename F>
std::size_t first_position(std::size_t low, std::size_t high, F after) {
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (after(mid)) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  return low;
}

/// The rows meeting one comparison on a key column: positions [m_begin, m_end) of its order; m_equal
/// when they all hold the same text (and so stand in file order).
struct key_range {
  int m_column = -1;
  bool m_equal = false;
  std::size_t m_begin = 0;
  std::size_t m_end = 0;
  std::size_t size() const { return m_end - m_begin; }
};

class key_index {
 public:
  /// Finds out whether the column's texts already stand in order (one pass over the rows) and
  /// forgets any order built before; an unsorted column's order waits for build_order.
  void check_order(const table_rows& rows, int column);
  /// Builds the order of an unsorted column's texts over all rows (nothing for a sorted one): the
  /// costly part, which table_rows defers until lookups repay it.
  void build_order(const table_rows& rows, int column);

  /// The file order already is the order of the texts (the readings of the author number table, the
  /// characters of the dictionary): position p is row p, and lookups bisect.
  bool sorted() const { return m_sorted; }

  /// The row (0-based, in file order) at a position of the order.
  std::uint32_t row_at(std::size_t position) const {
    return m_sorted ? static_cast<std::uint32_t>(position) : m_rows[position];
  }

  /// The positions of the rows whose text is `value` (an empty range when none is).
  key_range equal_range(const table_rows& rows, int column, std::u16string_view value) const;

  /// The positions of the rows whose text is at most `value`: a beginning of the order.
  key_range at_most_range(const table_rows& rows, int column, std::u16string_view value) const;

 private:
  bool m_sorted = true;
  // Unless sorted: the rows, grouped by text in the order of the texts, each group in file order;
  // and an open-addressing hash of the distinct texts, each slot holding the first position of its
  // text (no_position when free), so that an equality costs one probe whatever the table's size.
  std::vector<std::uint32_t> m_rows;
  std::vector<std::uint32_t> m_slots;
};

}  // namespace zzh
