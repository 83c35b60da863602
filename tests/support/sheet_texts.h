// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The cell texts of a sheet, row by row, for comparing what a reader read with what a test expects.
#pragma once

#include <string>
#include <vector>

#include "data/csv_sheet.h"

namespace zzh::test {

/// The texts of the rows the sheet holds, each row's cells in their columns ("" in a gap).
inline std::vector<std::vector<std::string>> texts_of(const sheet& table) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : table.rows) {
    rows.emplace_back();
    for (const auto& cell : row.cells) {
      rows.back().resize(cell.column);
      rows.back().push_back(cell.text);
    }
  }
  return rows;
}

}  // namespace zzh::test
