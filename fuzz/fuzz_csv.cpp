// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the CSV reader of zzh sheet and the page with arbitrary bytes: parse_csv must not crash,
// and a text it reads must come back from write_csv as rows that read the same, with the header
// rule finding the same name column.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/csv_sheet.h"

namespace {

bool same_texts(const zzh::sheet& a, const zzh::sheet& b) {
  if (a.rows.size() != b.rows.size()) return false;
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    if (a.rows[r].size() != b.rows[r].size()) return false;
    for (std::size_t c = 0; c < a.rows[r].size(); ++c)
      if (a.rows[r][c].text != b.rows[r][c].text) return false;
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
  const std::string written = (layout.bom ? "\xEF\xBB\xBF" : "") + zzh::write_csv(table, layout);
  zzh::sheet again;
  zzh::csv_layout again_layout;
  if (!zzh::parse_csv(written, again, again_layout, error)) std::abort();
  if (!same_texts(table, again)) std::abort();
  if (!table.rows.empty() &&
      zzh::usual_name_column(table.rows.front()) != zzh::usual_name_column(again.rows.front()))
    std::abort();
  return 0;
}
