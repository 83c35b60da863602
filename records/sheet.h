// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Spreadsheets as the sheet commands see them: sheets of rows of cells, each cell with its value as
// the file stores it and what a writer needs to give it back as it was (CSV quoting; an XLSX
// cell's type, formula and number format). Readers and writers: CSV (RFC 4180, UTF-8 or GB18030)
// and XLSX (libzip and pugixml to read, libxlsxwriter to write).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zzh {

struct sheet_cell {
  enum class kind { empty, text, number, boolean, error };
  kind what = kind::empty;
  std::string text;           // UTF-8; for number, boolean and error cells the stored form ("2.5", "1")
  std::string formula;        // XLSX: the formula without '=' (empty: none)
  std::string number_format;  // XLSX: the custom number format code of the cell's style, or
  int number_format_id = 0;   // XLSX: its built-in number format (0: General)
  bool quoted = false;        // CSV: the cell was written in quotes
};

struct sheet {
  std::string name;
  std::vector<std::vector<sheet_cell>> rows;
};

/// How a CSV file was laid out, so that it is written back the same way.
struct csv_layout {
  std::string line_end = "\r\n";  // the first line end of the file ("\r\n" or "\n")
  bool final_line_end = true;     // the last row ended with a line end
  bool bom = false;               // the file started with a UTF-8 byte-order mark
};

/// Parses CSV text (UTF-8, a byte-order mark dropped): fields separated by commas, rows by CRLF or
/// LF, fields in double quotes may hold commas, line breaks and doubled quotes. False, with the
/// row where it began in `error`, on a quote that is never closed or text after a closing quote.
bool parse_csv(std::string_view text, sheet& table, csv_layout& layout, std::string& error);

/// The CSV text of table: quoted cells stay quoted, others are quoted only when they hold a comma,
/// a quote or a line break.
std::string write_csv(const sheet& table, const csv_layout& layout);

/// The sheets of an XLSX file in workbook order: shared and inline strings, numbers, booleans,
/// errors, formulas with their cached values, each cell's number format. False with `error` when
/// the file is no XLSX workbook.
bool read_xlsx(std::string_view bytes, std::vector<sheet>& sheets, std::string& error);

/// Writes the sheets to a new XLSX file at path with libxlsxwriter. False with `error` on failure.
bool write_xlsx(const std::filesystem::path& path, const std::vector<sheet>& sheets, std::string& error);

/// Converts between UTF-8 and another encoding ("GB18030") with iconv. False when the bytes are not
/// valid in the source encoding (`error` says where) or iconv does not know it.
bool convert_encoding(std::string_view bytes, const char* from, const char* to, std::string& out,
                      std::string& error);

}  // namespace zzh
