// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/sheet_file.h"

namespace zzh {

namespace {

// Reads a sheet file into one structure, choosing by its first bytes: the zip signature leads to
// the XLSX steps, anything else to CSV. The first step that fails returns its own fault, and what
// earlier steps put into file stays there.
sheet_fault read_xlsx_file(std::string_view bytes, const std::string& sheet_name, sheet_file& file,
                           std::string& error) {
  file.xlsx = true;
  if (!open_xlsx(bytes, file.book, error)) return sheet_fault::not_workbook;
  const auto found = find_xlsx_sheet(file.book, sheet_name);
  if (!found) return sheet_fault::no_such_sheet;
  file.chosen = *found;
  if (!read_xlsx_sheet(file.book, file.chosen, file.table, error)) return sheet_fault::bad_sheet;
  return sheet_fault::none;
}

sheet_fault read_csv_file(std::string_view bytes, const std::string& encoding, sheet_file& file,
                          std::string& error) {
  const bool utf8 = encoding.empty() || encoding == "utf-8";
  file.encoding = utf8 ? "utf-8" : "gb18030";
  std::string text;
  // For UTF-8 the source and target are the same, so the call serves as a check of the bytes.
  if (!convert_encoding(bytes, utf8 ? "UTF-8" : "GB18030", "UTF-8", text, error)) {
    std::string ignored;
    // An encoding the caller named is never second-guessed. The second attempt reports into its
    // own string, so the first message survives in error.
    if (!encoding.empty() || !convert_encoding(bytes, "GB18030", "UTF-8", text, ignored))
      return sheet_fault::not_text;
    file.encoding = "gb18030";
    file.gb18030_guessed = true;
  }
  // A cell past the limit a workbook's cell has is refused as it is read, before it is copied.
  if (!parse_csv(text, file.table, file.layout, error, xlsx_cell_limit)) return sheet_fault::not_csv;
  return sheet_fault::none;
}

}  // namespace

sheet_fault read_sheet_file(std::string_view bytes, const std::string& sheet_name, const std::string& encoding,
                            sheet_file& file, std::string& error) {
  // Clears what an earlier read left, such as gb18030_guessed, which is only ever set to true
  // here.
  file = sheet_file{};
  if (bytes.starts_with("PK\x03\x04")) return read_xlsx_file(bytes, sheet_name, file, error);
  return read_csv_file(bytes, encoding, file, error);
}

}  // namespace zzh
