// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Spreadsheets as the sheet commands see them: the core's sheets of cells (data/csv_sheet.h, with
// the CSV reader and writer) and what only these commands need: XLSX, edited in place (libzip and
// expat: the cells the numbering changed are put into the sheet's XML, and every other byte and
// part stays; xlsx_archive.h, xml_events.h, xlsx_reader.cpp, xlsx_writer.cpp), and the GB18030
// conversion of CSV text. sheet_file.h reads a whole sheet file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/csv_sheet.h"

namespace zzh {

/// An XLSX workbook as read for numbering one of its sheets: the bytes, kept to be written back, and
/// where its sheets and shared strings are.
struct xlsx_book {
  std::string_view bytes;
  std::vector<std::string> sheet_names;  // in workbook order
  std::vector<std::string> sheet_parts;  // the zip entry of each
  std::string shared_strings_part;       // empty: none
};

/// The most a part read from a workbook (its sheet, shared strings, workbook and relationships) may
/// unpack to, so that a small archive cannot claim all memory or time.
inline constexpr std::size_t xlsx_part_limit = std::size_t{128} << 20;

/// The most characters (UTF-16 code units, as spreadsheet programs count them) a shared string or a
/// cell's text may hold: far more than the 32,767 a spreadsheet program puts in a cell, so that no
/// workbook one writes is refused, yet one string of a small archive is refused while it is read,
/// before it takes memory no cell needs.
inline constexpr std::size_t xlsx_cell_limit = std::size_t{1} << 20;

/// The text of the cell at column as a source of names: a text cell's (a string, a formula's text
/// result, any CSV cell); "" for a number, date, boolean or error, which are values and no names.
inline std::string name_text(const sheet_row& row, std::size_t column) {
  const sheet_cell* cell = row.find(column);
  return cell && cell->what == sheet_cell::kind::text ? cell->text : std::string();
}

/// Opens the workbook in bytes (which must outlive book): its sheets, in order, found as a package
/// finds its parts (the main part through the package's relationships, part names alike in either
/// case, percent-encoded or not, targets resolved against their folder). False with `error` when
/// bytes are no XLSX workbook, or two of its entries hold one part.
bool open_xlsx(std::string_view bytes, xlsx_book& book, std::string& error);

/// The index of the sheet of book named `name`, the first when name is empty; nullopt when book
/// has no sheet of that name.
std::optional<std::size_t> find_xlsx_sheet(const xlsx_book& book, const std::string& name);

/// Reads sheet `index` of book into table: its rows and the cells that hold shared or inline
/// strings, numbers, booleans, errors or formulas (with their results). False with `error` when the
/// sheet is not consistent (a row or cell out of range or order, a shared string that is not
/// there, XML that is not well-formed), a part unpacks to more than xlsx_part_limit or a string or
/// cell holds more than xlsx_cell_limit characters.
bool read_xlsx_sheet(const xlsx_book& book, std::size_t index, sheet& table, std::string& error);

/// The workbook with the changed cells of table (sheet `index`, as read_xlsx_sheet read it and the
/// numbering changed it) put into that sheet as inline strings, each keeping the style of the cell
/// it replaces; every other part and every other byte of the sheet stay as they were. False with
/// `error` when it cannot be written.
bool write_xlsx_sheet(const xlsx_book& book, std::size_t index, const sheet& table, std::string& out,
                      std::string& error);

/// Converts between UTF-8 and another encoding ("GB18030") with iconv. False when the bytes are not
/// valid in the source encoding (`error` says where) or iconv does not know it.
bool convert_encoding(std::string_view bytes, const char* from, const char* to, std::string& out,
                      std::string& error);

}  // namespace zzh
