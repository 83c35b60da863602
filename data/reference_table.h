// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The in-memory reference table: a fixed list of named columns (its definition), rows in file order
// loaded from a tab-separated file, a current condition and the visible rows that meet it. The two
// definitions of the system are d_chinaword (the pronunciation dictionary) and dw_zzhmb_sele (the
// author number table). The engine asks a table questions through five operations only: setfilter,
// filter, rowcount, find and the cell read. Rows are never changed, added or sorted after loading.
// Key columns get an index when rows are loaded, so that a filter or find costs a hash probe or a
// few bisection steps instead of a pass over every row; the answers are exactly those of a pass in
// file order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zzh {

enum class column_kind { text, number };

struct column_def {
  std::string name;
  column_kind kind;
  /// A key column (one the engine compares with a value) is indexed when rows are loaded.
  bool key = false;
};

/// A table definition: its name and its columns in file order.
struct table_definition {
  std::string name;
  std::vector<column_def> columns;
};

/// The pronunciation dictionary: c_index (text, never read), c_word (the character), c_spell (pinyin).
const table_definition& d_chinaword();

/// The author number table: s_word, s_py, s_sc (texts), l_no (encoded main number), l_ff (sub-division
/// table).
const table_definition& dw_zzhmb_sele();

/// One comparison of a column with a literal value. Nothing in the value has a meaning of its own.
struct comparison {
  enum class kind { equals, at_most };
  std::string column;
  kind op = kind::equals;
  std::u16string value;
};

/// A condition: one comparison, or the conjunction of two (or more). An empty condition holds for every row.
struct condition {
  std::vector<comparison> parts;
};

/// Shorthand for the conditions the engine uses.
condition equals(std::string column, std::u16string value);
condition at_most(std::string column, std::u16string value);
condition both(condition a, condition b);

/// Code-unit order of the rules: character by character by code, a proper prefix sorting first.
/// (This is std::u16string's own ordering; the function names it for the readers of the rules.)
inline bool text_less(std::u16string_view a, std::u16string_view b) { return a < b; }

class reference_table {
 public:
  /// A table with the given definition and no rows.
  explicit reference_table(const table_definition& definition);

  const table_definition& definition() const { return m_definition; }

  /// Loads the lines of a tab-separated file as rows, after any rows already held, and makes all rows
  /// visible under the current condition. UTF-8; a byte-order mark is skipped, CR before LF belongs to
  /// the line end, invalid bytes become U+FFFD. Blank lines are no rows. A line with fewer fields than
  /// the definition gets empty values for the missing ones, extra fields are ignored, and a number
  /// field that is not a decimal integer in the signed 32-bit range reads as 0. Returns the number of
  /// rows loaded, or -1 when the file cannot be read (the table is then left unchanged).
  long importfile(const std::filesystem::path& file);
  long importfile(std::istream& in);
  /// Loads rows from text already in memory (same rules as above).
  long import_text(std::u16string_view text);

  /// Records the condition; the visible rows do not change until filter(). Returns false (and records
  /// nothing) when the condition names a column the definition does not have.
  bool setfilter(condition cond);
  /// Applies the recorded condition to all rows (never to the rows visible before).
  bool filter();
  /// Number of visible rows.
  long rowcount() const;
  /// Number of all rows, visible or not.
  long total_rows() const { return static_cast<long>(m_row_count); }

  /// The first visible row from start to end (1-based, both included) that meets cond, or 0.
  /// The current condition and the visible rows are unchanged.
  long find(const condition& cond, long start, long end) const;

  /// Cell read of a text column (a number column reads as its decimal text) in visible row `row`.
  /// std::nullopt for an unknown column or a row outside 1..rowcount().
  std::optional<std::u16string> get_text(std::string_view column, long row) const;
  /// Cell read of a number column (a text column reads as its decimal value, else 0).
  /// std::nullopt for an unknown column or a row outside 1..rowcount().
  std::optional<std::int32_t> get_number(std::string_view column, long row) const;

  /// Index of a column in the definition, or -1.
  int column_index(std::string_view column) const;

  /// Cell reads by column index (from column_index), for callers that read many cells: the text as
  /// stored (a number column gives its field as it stood in the file), or the number (a text column
  /// reads as its decimal value, else 0). std::nullopt for a bad column or a row outside 1..rowcount().
  /// The view stays valid until more rows are loaded.
  std::optional<std::u16string_view> text_at(int column, long row) const;
  std::optional<std::int32_t> number_at(int column, long row) const;

  /// With false, filter and find answer every condition by a pass over the rows in file order, which
  /// is their definition; with true (the default) through the indexes. Both give the same answers.
  void use_indexes(bool lb_use) { m_use_indexes = lb_use; }

 private:
  struct compiled_comparison {
    int column;
    comparison::kind op;
    std::u16string value;
  };
  // The rows of a key column in the order of their cell text, ties in file order. m_sorted: the file
  // order already is that order, m_rows and m_slots are left empty (position p is full row p) and
  // lookups bisect. Otherwise m_slots is an open-addressing hash of the distinct texts, each slot
  // holding the first position of its text (no_position when free), so that an equality costs one
  // probe whatever the table's size.
  struct key_order {
    bool m_sorted = true;
    std::vector<std::uint32_t> m_rows;
    std::vector<std::uint32_t> m_slots;
  };
  // The rows meeting one comparison on a key column: positions [m_begin, m_end) of its order; m_equal
  // when they all hold the same text (and so stand in file order).
  struct key_range {
    int m_column = -1;
    bool m_equal = false;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t size() const { return m_end - m_begin; }
  };
  enum class view_kind { rows, key, list };
  // The text of all cells, grown by the loaders. Room that is reserved but never written costs no
  // memory, so a loader may reserve an upper bound at once and write through a plain pointer.
  class text_pool {
   public:
    text_pool() = default;
    text_pool(const text_pool& other) { *this = other; }
    text_pool& operator=(const text_pool& other);
    text_pool(text_pool&&) noexcept = default;
    text_pool& operator=(text_pool&&) noexcept = default;
    /// Room for li_more units after size(); returns where they go.
    char16_t* reserve_more(std::size_t li_more);
    void set_size(std::size_t li_size) { m_size = li_size; }
    const char16_t* data() const { return m_data.get(); }
    std::size_t size() const { return m_size; }

   private:
    std::unique_ptr<char16_t[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
  };

  std::vector<compiled_comparison> compile(const condition& cond, bool& ok) const;
  bool meets(std::size_t full_row, const std::vector<compiled_comparison>& cond) const;
  std::u16string_view text_cell(std::size_t full_row, int column) const;
  std::int32_t number_cell(std::size_t full_row, int column) const;
  void append_row(std::u16string_view line);
  // Where reading UTF-8 stands between two pieces of a file: the column of the field being read, and
  // whether the line holds anything yet.
  struct utf8_reader {
    std::size_t m_column = 0;
    bool m_line_empty = true;
  };
  long import_stream(std::istream& in, std::size_t li_size_hint);
  void read_utf8(std::string_view bytes, utf8_reader& reader, bool lb_last);
  void build_indexes();
  void build_index(int column);
  void equal_range_of(int column, std::u16string_view value, key_range& range) const;
  std::size_t full_row_of(long visible_row) const;
  std::uint32_t key_row(int column, std::size_t position) const;
  bool key_range_of(const compiled_comparison& part, key_range& range) const;
  bool in_file_order(const key_range& range) const;
  void filter_by_scan(const std::vector<compiled_comparison>& cond);
  long find_by_scan(const std::vector<compiled_comparison>& cond, long start, long end) const;
  long find_by_key(const std::vector<compiled_comparison>& cond, const key_range& range, long start,
                   long end) const;

  table_definition m_definition;
  std::size_t m_row_count = 0;
  // Every cell, text or number, is a slice of one pool of UTF-16 text (the field as it stood), so a
  // table of tens of thousands of rows costs a few allocations instead of one per cell. Cell i
  // (row-major) spans m_offsets[i] .. m_offsets[i + 1].
  text_pool m_pool;
  std::vector<std::uint32_t> m_offsets{0};
  std::vector<int> m_number_slot;  // per column: its place among the number columns, or -1
  std::size_t m_number_columns = 0;
  std::size_t m_column_count = 0;
  std::vector<std::int32_t> m_numbers;  // the values of the number columns, row-major
  std::vector<key_order> m_keys;        // per column; filled for key columns only
  bool m_use_indexes = true;
  std::vector<compiled_comparison> m_condition;
  // The visible rows, in file order. rows: full rows m_first .. m_first + m_count - 1; key: positions
  // m_first .. m_first + m_count - 1 of the order of column m_view_column; list: m_visible.
  view_kind m_view = view_kind::rows;
  int m_view_column = -1;
  std::size_t m_first = 0;
  std::size_t m_count = 0;
  std::vector<std::uint32_t> m_visible;
};

}  // namespace zzh
