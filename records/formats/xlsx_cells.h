// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the XLSX reader and writer both know of a sheet's XML: cell references (A1, XFD1048576),
// the elements they look at, and where a row or cell lies in the order of the sheet.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv_sheet.h"

namespace zzh::xlsx {

// A decimal number of at most 12 digits (leading and trailing spaces allowed, as XML may indent).
inline std::optional<std::size_t> decimal(std::string_view text) {
  while (!text.empty() &&
         (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

inline std::string column_letters(std::size_t column) {
  std::string letters;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

inline std::string cell_reference(std::size_t row, std::size_t column) {
  return column_letters(column) + std::to_string(row + 1);
}

// "BC12" -> column 54 and row 11 (0-based); false when the reference is malformed or past XFD or
// the last row.
inline bool cell_position(std::string_view ref, std::size_t& row, std::size_t& column) {
  std::size_t i = 0, column_number = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4)
    column_number = column_number * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
  const auto row_number = decimal(ref.substr(i));
  if (i == 0 || !row_number || ref.substr(i).find_first_not_of("0123456789") != std::string_view::npos ||
      column_number > sheet_column_limit || *row_number == 0 || *row_number > sheet_row_limit)
    return false;
  row = *row_number - 1;
  column = column_number - 1;
  return true;
}

// The elements the string and sheet readers look at; every other is `other`.
enum class element : unsigned char { other, sheet_data, row, c, v, f, is, si, r, t, phonetic };

inline element element_of(std::string_view name) {
  static const std::pair<std::string_view, element> names[] = {{"sheetData", element::sheet_data},
                                                               {"row", element::row},
                                                               {"c", element::c},
                                                               {"v", element::v},
                                                               {"f", element::f},
                                                               {"is", element::is},
                                                               {"si", element::si},
                                                               {"r", element::r},
                                                               {"t", element::t},
                                                               {"rPh", element::phonetic}};
  for (const auto& [text, e] : names)
    if (text == name) return e;
  return element::other;
}

// The text of a string item (<si> or <is>) is that of its <t>, or of the <t> of each rich-text run
// <r>; phonetic guides <rPh> are not part of the value. `stack` ends with the <t> being read.
inline bool in_string_text(const std::vector<element>& stack, element item) {
  const std::size_t n = stack.size();
  if (n >= 2 && stack[n - 1] == element::t && stack[n - 2] == item) return true;
  return n >= 3 && stack[n - 1] == element::t && stack[n - 2] == element::r && stack[n - 3] == item;
}

// The sheet's rows are the <row> children of its root's <sheetData>, their cells the <c> children of
// those: `stack` (ending `inner` elements below) is where a row, or a cell, starts.
inline bool at_rows(const std::vector<element>& stack) {
  return stack.size() == 2 && stack[1] == element::sheet_data;
}
inline bool at_cells(const std::vector<element>& stack, std::size_t inner = 0) {
  return stack.size() == 3 + inner && stack[2] == element::row && stack[1] == element::sheet_data &&
         (inner == 0 || stack[3] == element::c);
}

// Where the sheet reader is: the row being read and the last cell.
struct row_position {
  std::size_t next_row = 0;  // the index a row without r gets
  bool any_row = false;
  std::size_t row = 0;
  std::size_t next_column = 0;
  bool any_cell = false;

  // The index of a row from its r; false with error when it is out of range or order.
  bool start_row(const char* r, std::string& error) {
    if (r) {
      const auto number = decimal(r);
      if (!number || *number == 0 || *number > sheet_row_limit) {
        error = std::string("row ") + r + " is out of range (1 to " + std::to_string(sheet_row_limit) + ")";
        return false;
      }
      if (any_row && *number - 1 < next_row) {
        error = std::string("row ") + r + " comes after row " + std::to_string(next_row);
        return false;
      }
      row = *number - 1;
    } else {
      if (next_row >= sheet_row_limit) {
        error = "a row follows the last row";
        return false;
      }
      row = next_row;
    }
    next_row = row + 1;
    any_row = true;
    next_column = 0;
    any_cell = false;
    return true;
  }

  // The column of a cell from its r; false with error when it is malformed, in another row or out
  // of order.
  bool start_cell(const char* r, std::size_t& column, std::string& error) {
    if (r) {
      std::size_t cell_row = 0;
      if (!cell_position(r, cell_row, column)) {
        error = std::string("cell reference \"") + r + "\" is not a cell";
        return false;
      }
      if (cell_row != row) {
        error = std::string("cell ") + r + " is not in row " + std::to_string(row + 1);
        return false;
      }
      if (any_cell && column < next_column) {
        error = std::string("cell ") + r + " comes after cell " + cell_reference(row, next_column - 1);
        return false;
      }
    } else {
      if (next_column >= sheet_column_limit) {
        error = "a cell follows column XFD in row " + std::to_string(row + 1);
        return false;
      }
      column = next_column;
    }
    next_column = column + 1;
    any_cell = true;
    return true;
  }
};

}  // namespace zzh::xlsx
