// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The in-memory reference table as the engine sees it: a fixed list of named columns (its
// definition), rows in file order loaded from a tab-separated file, a current condition and the
// visible rows that meet it. The engine asks a table questions through four operations only:
// select, row_count, find_row and the cell read. The rows and the indexes of the key columns
// live in a table_rows that is immutable once loaded and shared; a reference_table is a light view
// over them that holds only the condition and the visible rows, so copying one (one per thread or
// request) copies no row. Filters and finds go through the indexes where they pay off; the answers
// are exactly those of a pass over the rows in file order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/table_definition.h"
#include "data/table_rows.h"

namespace zzh {

/// One comparison of a column with a literal value. Nothing in the value has a meaning of its own.
/// The column is its place in the table's definition (see the column places in
/// data/table_definition.h), so that no query looks a column up by its name.
struct comparison {
  enum class kind { equals, at_most };
  int column = -1;
  kind op = kind::equals;
  std::u16string value;
};

/// A condition: one comparison, or the conjunction of two (or more). An empty condition holds for every row.
struct condition {
  std::vector<comparison> parts;
};

/// Shorthand for the conditions the engine uses.
condition equals(int column, std::u16string value);
condition at_most(int column, std::u16string value);
condition both(condition a, condition b);

class reference_table {
 public:
  /// A table with the given definition and no rows.
  explicit reference_table(const table_definition& definition);
  /// A view over rows loaded elsewhere, with no condition (all rows visible). rows must not be null.
  explicit reference_table(std::shared_ptr<const table_rows> rows);

  const table_definition& definition() const { return m_rows->definition(); }
  /// The rows this table shows, shared with every copy of it.
  const std::shared_ptr<const table_rows>& rows() const { return m_rows; }

  /// Loads the lines of a tab-separated file as rows, after any rows already held, and makes all rows
  /// visible under the current condition. UTF-8; a byte-order mark is skipped, CR before LF belongs to
  /// the line end, invalid bytes become U+FFFD. Blank lines are no rows. A line with fewer fields than
  /// the definition gets empty values for the missing ones, extra fields are ignored, and a number
  /// field that is not a decimal integer in the signed 32-bit range reads as 0. Returns the number of
  /// rows loaded, or -1 when the file cannot be read (the table is then left unchanged). Copies of
  /// this table made before keep the rows they had.
  long load_rows(const std::filesystem::path& file);
  long load_rows(std::istream& in);
  /// Loads rows from text already in memory (same rules as above): the bytes of a whole UTF-8 file,
  /// or UTF-16 text.
  long load_utf8(std::string_view bytes);
  long load_text(std::u16string_view text);

  /// Records the condition; the visible rows do not change until select(). Returns false (and records
  /// nothing) when the condition names a column place the definition does not have.
  bool set_condition(condition cond);
  /// Applies the recorded condition to all rows (never to the rows visible before).
  bool select();
  /// Records cond and applies it (set_condition, then select). Returns false, and leaves the view as it
  /// was, when cond names a column place the definition does not have.
  bool select(condition cond);
  /// Number of visible rows.
  long row_count() const { return static_cast<long>(m_count); }
  /// Number of all rows, visible or not.
  long total_rows() const { return static_cast<long>(m_rows->row_count()); }

  /// The first visible row from start to end (1-based, both included) that meets cond, or 0 (also
  /// when cond names a column place the definition does not have). The current condition and the
  /// visible rows are unchanged.
  long find_row(const condition& cond, long start, long end) const;

  /// Cell read of a text column (a number column reads as its decimal text) in visible row `row`.
  /// std::nullopt for an unknown column or a row outside 1..row_count().
  std::optional<std::u16string> get_text(std::string_view column, long row) const;
  /// Cell read of a number column (a text column reads as its decimal value, else 0).
  /// std::nullopt for an unknown column or a row outside 1..row_count().
  std::optional<std::int32_t> get_number(std::string_view column, long row) const;

  /// Index of a column in the definition, or -1.
  int column_index(std::string_view column) const { return m_rows->column_index(column); }

  /// Cell reads by column index (from column_index), for callers that read many cells: the text as
  /// stored (a number column gives its field as it stood in the file), or the number (a text column
  /// reads as its decimal value, else 0). std::nullopt for a bad column or a row outside 1..row_count().
  /// The view stays valid while this table (or a copy of it) holds its rows.
  std::optional<std::u16string_view> text_at(int column, long row) const;
  std::optional<std::int32_t> number_at(int column, long row) const;

  /// With false, select and find_row answer every condition by a pass over the rows in file order, which
  /// is their definition; with true (the default) through the indexes. Both give the same answers.
  void use_indexes(bool use) { m_use_indexes = use; }

 private:
  enum class view_kind { rows, key, list };

  bool valid(const condition& cond) const;
  bool meets(std::size_t full_row, const std::vector<comparison>& cond) const;
  long loaded(std::shared_ptr<table_rows> rows);
  std::size_t full_row_of(long visible_row) const;
  bool key_range_of(const comparison& part, key_range& range) const;
  bool in_file_order(const key_range& range) const;
  void select_by_scan(const std::vector<comparison>& cond);
  long find_by_scan(const std::vector<comparison>& cond, long start, long end) const;
  long find_by_key(const std::vector<comparison>& cond, const key_range& range, long start, long end) const;

  std::shared_ptr<const table_rows> m_rows;
  bool m_use_indexes = true;
  std::vector<comparison> m_condition;
  // The visible rows, in file order. rows: full rows m_first .. m_first + m_count - 1; key: positions
  // m_first .. m_first + m_count - 1 of the order of column m_view_column; list: m_visible.
  view_kind m_view = view_kind::rows;
  int m_view_column = -1;
  std::size_t m_first = 0;
  std::size_t m_count = 0;
  std::vector<std::uint32_t> m_visible;
};

}  // namespace zzh
