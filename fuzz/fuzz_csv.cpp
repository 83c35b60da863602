// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the CSV reader of zzh sheet and the page with arbitrary bytes: parse_csv must not crash,
// and a text it reads must come back from write_csv as rows that read the same, each with its own
// line end, with the header rule finding the same name column; a cell added past a row's end
// comes back in its column.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/csv_sheet.h"
#include "util/text_utils.h"

namespace {

// The same cells in the same columns, and each row with the same line end.
bool same_texts(const zzh::sheet& a, const zzh::sheet& b) {
  if (a.rows.size() != b.rows.size()) return false;
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    const auto& x = a.rows[r];
    const auto& y = b.rows[r];
    if (x.cells.size() != y.cells.size() || x.line_end != y.line_end || x.index != y.index) return false;
    for (std::size_t c = 0; c < x.cells.size(); ++c)
      if (x.cells[c].text != y.cells[c].text || x.cells[c].column != y.cells[c].column) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zzh::sheet table;
  zzh::csv_layout layout;
  std::string error;
  if (!zzh::parse_csv(text, table, layout, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  // As zzh sheet writes it: the byte-order mark again when the text had one.
  const std::string bom(layout.bom ? zzh::utf8_byte_order_mark : "");
  const std::string written = bom + zzh::write_csv(table, layout);
  zzh::sheet again;
  zzh::csv_layout again_layout;
  if (!zzh::parse_csv(written, again, again_layout, error)) std::abort();
  if (!same_texts(table, again)) std::abort();
  if (!table.rows.empty() &&
      zzh::usual_name_column(table.rows.front()) != zzh::usual_name_column(again.rows.front()))
    std::abort();
  // A cell put past a row's end, as the numbering puts the number column after the widest row,
  // comes back in its column with empty cells before it and every other cell as it was.
  zzh::sheet numbered = table;
  for (std::size_t r = 0; r < numbered.rows.size(); ++r) {
    auto& row = numbered.rows[r];
    row.at(row.width + r % 3).text = "Z220";
    row.width += r % 3 + 1;
  }
  zzh::sheet numbered_again;
  if (!zzh::parse_csv(bom + zzh::write_csv(numbered, layout), numbered_again, again_layout, error))
    std::abort();
  for (std::size_t r = 0; r < numbered.rows.size(); ++r) {
    const auto& row = numbered_again.rows.at(r);
    if (row.cells.size() != numbered.rows[r].width || row.text_at(numbered.rows[r].width - 1) != "Z220")
      std::abort();
    for (const auto& cell : table.rows[r].cells)
      if (row.text_at(cell.column) != cell.text) std::abort();
  }
  return 0;
}
