// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the XLSX reader and in-place writer of zzh sheet. An input that starts as a zip does is a
// whole workbook; any other is the XML of a sheet, with the shared strings part after a NUL byte
// when it has one, zipped into a workbook here so that the fuzzer works on the XML itself. A sheet
// that reads must come back from the writer, with a number cell added after each row and the first
// cell of the header replaced, as the same sheet with exactly those cells changed and every other
// part of the workbook byte for byte as it was. The seeds and fuzz_xlsx.dict hold sheets in UTF-16
// (either byte order, with and without a byte-order mark), ISO-8859-1 and US-ASCII, parts named in
// another case, through "..", percent-encoded or away from xl/, one entry name twice, typed cells.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/formats/sheet.h"
#include "tests/support/xlsx_parts.h"

namespace {

bool same_cells(const zzh::sheet& a, const zzh::sheet& b) {
  if (a.rows.size() != b.rows.size()) return false;
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    const auto& x = a.rows[r];
    const auto& y = b.rows[r];
    if (x.index != y.index || x.width != y.width || x.cells.size() != y.cells.size()) return false;
    for (std::size_t c = 0; c < x.cells.size(); ++c) {
      const auto& p = x.cells[c];
      const auto& q = y.cells[c];
      if (p.column != q.column || p.what != q.what || p.text != q.text || p.formula != q.formula) return false;
    }
  }
  return true;
}

// Rows and cells as the reader promises them: in order, within the sheet's bounds.
void check_shape(const zzh::sheet& table) {
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const auto& row = table.rows[r];
    if (row.index >= zzh::sheet_row_limit || (r > 0 && row.index <= table.rows[r - 1].index)) std::abort();
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const auto& cell = row.cells[c];
      if (cell.column >= row.width || row.width > zzh::sheet_column_limit) std::abort();
      if (c > 0 && cell.column <= row.cells[c - 1].column) std::abort();
      if (cell.what == zzh::sheet_cell::kind::empty && !cell.formula) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string bytes;
  const bool whole = input.starts_with("PK");
  if (whole) {
    bytes = input;
  } else {
    const auto nul = input.find('\0');
    auto parts = zzh::test::workbook_parts("", "<si><t>著者</t></si><si><t>张三</t></si>");
    parts["xl/worksheets/sheet1.xml"] = input.substr(0, nul);
    if (nul != std::string_view::npos) parts["xl/sharedStrings.xml"] = input.substr(nul + 1);
    bytes = zzh::test::zip_of(parts, false);
    if (bytes.empty()) std::abort();
  }
  zzh::xlsx_book book;
  std::string error;
  if (!zzh::open_xlsx(bytes, book, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  zzh::sheet table;
  if (!zzh::read_xlsx_sheet(book, 0, table, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  check_shape(table);

  // The changes the numbering makes: a cell after a row's last one, a cell replaced.
  zzh::sheet numbered = table;
  for (std::size_t r = 0; r < numbered.rows.size(); ++r) {
    auto& row = numbered.rows[r];
    const std::size_t column = row.width + r % 2;
    if (column >= zzh::sheet_column_limit) continue;
    auto& cell = row.at(column);
    cell.what = zzh::sheet_cell::kind::text;
    cell.text = r % 2 ? "Z220" : " <&\"> ";
    cell.changed = true;
    row.width = column + 1;
  }
  if (!numbered.rows.empty() && !numbered.rows.front().cells.empty() && !numbered.rows.front().cells[0].formula) {
    auto& cell = numbered.rows.front().cells[0];
    cell.what = zzh::sheet_cell::kind::text;
    cell.text = "著者号";
    cell.changed = true;
  }
  // A workbook read whole may be one that libzip cannot write again (said in error); one zipped
  // here always can.
  std::string written;
  if (!zzh::write_xlsx_sheet(book, 0, numbered, written, error)) {
    if (!whole || error.empty()) std::abort();
    return 0;
  }
  zzh::xlsx_book again;
  zzh::sheet reread;
  if (!zzh::open_xlsx(written, again, error) || !zzh::read_xlsx_sheet(again, 0, reread, error)) std::abort();
  if (!same_cells(numbered, reread)) std::abort();
  // A workbook read whole may claim parts of any size; one zipped here is small.
  if (whole) return 0;
  auto before = zzh::test::parts_of(bytes);
  auto after = zzh::test::parts_of(written);
  if (before.size() != after.size()) std::abort();
  before.erase(book.sheet_parts[0]);
  after.erase(book.sheet_parts[0]);
  if (before != after) std::abort();
  return 0;
}
