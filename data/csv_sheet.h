// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Spreadsheet rows as every reader of a library's sheets sees them (zzh sheet, the page): rows of
// cells, each with its value as the file stores it and what a writer needs to give it back as it
// was. CSV (RFC 4180) is read and written here, in the core, so that the page compiles the same
// reader as zzh sheet; the header rule that finds the name column is here for the same reason.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zzh {

/// The columns a sheet can have: XFD, the last column of Excel and of the XLSX format.
inline constexpr std::size_t sheet_column_limit = 16384;
/// The rows an XLSX sheet can have.
inline constexpr std::size_t sheet_row_limit = 1048576;

struct sheet_cell {
  enum class kind { empty, text, number, boolean, error };
  std::size_t column = 0;  // 0-based
  kind what = kind::empty;
  std::string text;      // UTF-8; for number, boolean and error cells the stored form ("2.5", "1")
  bool quoted = false;   // CSV: the cell was written in quotes
  bool formula = false;  // XLSX: the cell holds a formula, text being its last result
  bool changed = false;  // the numbering set the cell: a writer puts it in
};

/// A row of a sheet: the cells it holds, sparse, so that memory follows the cells present and not
/// their coordinates.
struct sheet_row {
  std::size_t index = 0;  // 0-based; the header is row 0
  /// One past the last column that holds a cell in the file, an empty (styled) one included.
  std::size_t width = 0;
  /// By column. CSV: every cell; XLSX: the cells that hold a value or a formula.
  std::vector<sheet_cell> cells;
  std::string line_end;  // CSV: "\r\n", "\n", "\r", or "" on a last row without one

  /// The cell at column, or nullptr when the row holds none there.
  const sheet_cell* find(std::size_t column) const;
  /// The text of the cell at column ("" when the row holds none there).
  std::string text_at(std::size_t column) const;
  /// The cell at column, added in column order when the row holds none there.
  sheet_cell& at(std::size_t column);
};

struct sheet {
  std::string name;
  std::vector<sheet_row> rows;  // by index; rows a file does not hold are left out
};

/// How a CSV file was laid out beyond its rows, so that it is written back the same way.
struct csv_layout {
  bool bom = false;  // the file started with a UTF-8 byte-order mark
};

/// Parses CSV text (UTF-8, a byte-order mark dropped): fields separated by commas, rows by CRLF, LF
/// or CR (each row keeps its own), fields in double quotes may hold commas, line breaks and doubled
/// quotes. False, with the row where it began in `error`, on a quote that is never closed, text
/// after a closing quote or a cell of more than cell_limit characters (UTF-16 code units, as
/// spreadsheet programs count them), which is refused as it is read.
bool parse_csv(std::string_view text, sheet& table, csv_layout& layout, std::string& error,
               std::size_t cell_limit = std::numeric_limits<std::size_t>::max());

/// The CSV text of table: quoted cells stay quoted, others are quoted only when they hold a comma,
/// a quote or a line break; a row with a gap gets empty cells; each row ends with its own line end.
std::string write_csv(const sheet& table, const csv_layout& layout);

/// The column of the header row that `column` names: a 1-based number, or a header text (compared
/// without surrounding spaces); nullopt when the header has no such text, or the number is 0 or
/// past sheet_column_limit.
std::optional<std::size_t> find_sheet_column(const sheet_row& header, std::string_view column);

/// The header texts that name the name column when none is given, in the order they are tried.
inline constexpr const char* usual_name_headers[] = {"著者",   "作者", "责任者", "author",
                                                     "Author", "name", "Name"};

/// The name column of a header row without a column given: the first of usual_name_headers it has.
std::optional<std::size_t> usual_name_column(const sheet_row& header);

}  // namespace zzh
