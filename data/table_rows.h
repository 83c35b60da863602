// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The loaded rows of one reference table with the indexes of its key columns. A loader (tsv_reader)
// fills them once; from then on they are immutable and shared, through std::shared_ptr<const
// table_rows>, by every view (reference_table) that filters and reads them: no view copies a row.
// The one thing that happens after loading is the order of an unsorted key column, built once, on
// whichever thread first needs it, under a once-flag: views on many threads need no lock of their
// own.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "data/key_index.h"
#include "data/table_definition.h"

namespace zzh {

class table_rows {
 public:
  /// No rows yet.
  explicit table_rows(const table_definition& definition);
  /// The rows and the indexes as built; a column whose order was deferred is deferred in the copy too.
  table_rows(const table_rows& other);
  table_rows& operator=(const table_rows&) = delete;

  const table_definition& definition() const { return m_definition; }
  std::size_t row_count() const { return m_row_count; }
  std::size_t column_count() const { return m_column_count; }

  /// Index of a column in the definition, or -1.
  int column_index(std::string_view column) const;
  bool is_number_column(int column) const { return m_number_slot[static_cast<std::size_t>(column)] >= 0; }
  bool is_key_column(int column) const { return m_definition.columns[static_cast<std::size_t>(column)].key; }

  /// The text of a cell as it stood in the file (row 0-based, column valid; unchecked).
  std::u16string_view text_cell(std::size_t row, int column) const {
    const std::size_t cell = row * m_column_count + static_cast<std::size_t>(column);
    const std::uint32_t begin = m_offsets[cell];
    return std::u16string_view(m_pool.data() + begin, m_offsets[cell + 1] - begin);
  }
  /// The value of a number column's cell (unchecked).
  std::int32_t number_cell(std::size_t row, int column) const {
    return m_numbers[row * m_number_columns +
                     static_cast<std::size_t>(m_number_slot[static_cast<std::size_t>(column)])];
  }

  /// The index of a key column, its order built first if it was deferred (once, on any thread).
  const key_index& index(int column) const {
    const key_index& key = m_keys[static_cast<std::size_t>(column)];
    if (!key.sorted() && !m_deferred[static_cast<std::size_t>(column)].built.load(std::memory_order_acquire))
      build_deferred_order(column);
    return key;
  }

  /// Whether a lookup on a key column should go through its index. Always for a column whose texts
  /// stand in order; for another, once its order is built, and it is built at the lookups_before_order-th
  /// lookup: building it costs about as much as a few passes over every row, which a run that
  /// numbers a name or two never repays, while a batch repays it at once. Counts this lookup.
  bool index_pays_off(int column) const;
  static constexpr std::uint32_t lookups_before_order = 4;

  /// Checks the order of the key columns once all rows are in (building an unsorted column's order
  /// is deferred, see index_pays_off); a loader calls it last.
  void build_indexes();

 private:
  friend class tsv_reader;

  // The text of all cells. Room that is reserved but never written costs no memory, so a loader may
  // reserve an upper bound at once and write through a plain pointer.
  class text_pool {
   public:
    text_pool() = default;
    text_pool(const text_pool& other) { *this = other; }
    text_pool& operator=(const text_pool& other);
    text_pool(text_pool&&) noexcept = default;
    text_pool& operator=(text_pool&&) noexcept = default;
    /// Room for `more` units after size(); returns where they go.
    char16_t* reserve_more(std::size_t more);
    void set_size(std::size_t size) { m_size = size; }
    char16_t* data() { return m_data.get(); }
    const char16_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

   private:
    std::unique_ptr<char16_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
  };

  table_definition m_definition;
  std::size_t m_column_count = 0;
  std::size_t m_row_count = 0;
  // Every cell, text or number, is a slice of one pool of UTF-16 text (the field as it stood), so a
  // table of tens of thousands of rows costs a few allocations instead of one per cell. Cell i
  // (row-major) spans m_offsets[i] .. m_offsets[i + 1].
  text_pool m_pool;
  std::vector<std::uint32_t> m_offsets{0};
  std::vector<int> m_number_slot;  // per column: its place among the number columns, or -1
  std::size_t m_number_columns = 0;
  std::vector<std::int32_t> m_numbers;  // the values of the number columns, row-major
  // Per column, for key columns only; an unsorted column's order is built when it pays off.
  mutable std::vector<key_index> m_keys;

  // The deferred order of an unsorted key column: built once, and the lookups counted until then.
  struct deferred_order {
    std::once_flag once;
    std::atomic<bool> built{false};
    std::atomic<std::uint32_t> lookups{0};
  };
  void build_deferred_order(int column) const;
  // Per column; the flags change after loading, the rows and everything else above do not.
  mutable std::unique_ptr<deferred_order[]> m_deferred;
};

}  // namespace zzh
