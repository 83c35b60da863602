// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Spreadsheet rows as every reader of a library's sheets sees them (zzh sheet, the page): rows of
// cells, each with its value as the file stores it and what a writer needs to give it back as it
// was. CSV (RFC 4180) is read and written here, in the core, so that the page compiles the same
// reader as zzh sheet; the header rule that finds the name column is here for the same reason.
#pragma once

#include <cstddef>
#include <optional>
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

/// The column of the header row that `column` names: a 1-based number, or a header text (compared
/// without surrounding spaces); nullopt when the header has no such text.
std::optional<std::size_t> find_sheet_column(const std::vector<sheet_cell>& header, std::string_view column);

/// The header texts that name the name column when none is given, in the order they are tried.
inline constexpr const char* usual_name_headers[] = {"著者",   "作者", "责任者", "author",
                                                     "Author", "name", "Name"};

/// The name column of a header row without a column given: the first of usual_name_headers it has.
std::optional<std::size_t> usual_name_column(const std::vector<sheet_cell>& header);

}  // namespace zzh
