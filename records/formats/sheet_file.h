// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// A sheet file as zzh sheet and zzh table learn read it: one sheet of an XLSX workbook, or a CSV
// file in UTF-8 or GB18030. GB18030 (and its subset GBK) has no byte-order mark: unless told the
// encoding, the whole file is checked before any row is used: UTF-8, else GB18030 when every byte of
// it reads as such (what a Chinese Excel saves as "CSV"), else it is refused rather than read as
// garbage.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/csv_sheet.h"
#include "records/formats/sheet.h"

namespace zzh {

struct sheet_file {
  sheet table;
  bool xlsx = false;
  xlsx_book book;          // XLSX: the workbook, over the file's bytes
  std::size_t chosen = 0;  // XLSX: the sheet read
  csv_layout layout;       // CSV: how it was written, to write it back so
  /// CSV: "utf-8" or "gb18030", as read; gb18030_guessed when it was read so without being told.
  std::string encoding = "utf-8";
  bool gb18030_guessed = false;
};

/// Why a sheet file could not be read, for each command to say in its own words.
enum class sheet_fault { none, not_workbook, no_such_sheet, bad_sheet, not_text, not_csv };

/// Reads the sheet file in bytes (which must outlive file): XLSX when it is a zip archive (sheet
/// `sheet_name` of it, the first when that is empty), else CSV in `encoding` ("utf-8", or "gbk" or
/// "gb18030", read as GB18030; empty: UTF-8, or GB18030 when the whole file reads as such). On a
/// fault, error says what is wrong (the UTF-8 reading's, when neither reading takes a CSV).
sheet_fault read_sheet_file(std::string_view bytes, const std::string& sheet_name, const std::string& encoding,
                            sheet_file& file, std::string& error);

}  // namespace zzh
