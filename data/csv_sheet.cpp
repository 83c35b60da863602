// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// CSV is read by hand: the format is a dozen lines of RFC 4180, and the writer must know which cells
// were quoted and which line end each row used to give every other cell back as it was, which the
// CSV libraries in Debian do not report.

#include "data/csv_sheet.h"

#include <algorithm>

#include "util/text_utils.h"

namespace zzh {

namespace {

template <typename Cells>
auto first_at_or_after(Cells& cells, std::size_t column) {
  return std::lower_bound(cells.begin(), cells.end(), column,
                          [](const sheet_cell& cell, std::size_t c) { return cell.column < c; });
}

// How many UTF-16 code units (a spreadsheet's characters) a byte of UTF-8 begins: none for a
// continuation byte, two for a character past the Basic Multilingual Plane.
std::size_t units_begun(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
}

}  // namespace

const sheet_cell* sheet_row::find(std::size_t column) const {
  const auto it = first_at_or_after(cells, column);
  return it != cells.end() && it->column == column ? &*it : nullptr;
}

std::string sheet_row::text_at(std::size_t column) const {
  const sheet_cell* cell = find(column);
  return cell ? cell->text : std::string();
}

sheet_cell& sheet_row::at(std::size_t column) {
  auto it = first_at_or_after(cells, column);
  if (it == cells.end() || it->column != column) {
    it = cells.insert(it, sheet_cell{});
    it->column = column;
  }
  return *it;
}

bool parse_csv(std::string_view text, sheet& table, csv_layout& layout, std::string& error,
               std::size_t cell_limit) {
  table.rows.clear();
  layout = csv_layout{};
  if (text.starts_with(utf8_byte_order_mark)) {
    layout.bom = true;
    text.remove_prefix(utf8_byte_order_mark.size());
  }
  sheet_row row;
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (n == 0) return true;
  while (true) {
    sheet_cell cell;
    cell.column = row.cells.size();
    const std::size_t row_number = table.rows.size() + 1;
    std::size_t units = 0;
    const auto too_long = [&] {
      error = "row " + std::to_string(row_number) + ": cell " + std::to_string(cell.column + 1) + " is longer than " +
              std::to_string(cell_limit) + " characters, far more than a spreadsheet's cell holds";
      return false;
    };
    if (i < n && text[i] == '"') {
      cell.quoted = true;
      ++i;
      while (true) {
        if (i >= n) {
          error = "row " + std::to_string(row_number) + ": a quoted field is never closed";
          return false;
        }
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            cell.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if ((units += units_begun(text[i])) > cell_limit) return too_long();
        cell.text += text[i++];
      }
      if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        error = "row " + std::to_string(row_number) + ": text after a closing quote";
        return false;
      }
    } else {
      const std::size_t start = i;
      for (; i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r'; ++i)
        if ((units += units_begun(text[i])) > cell_limit) return too_long();
      cell.text = std::string(text.substr(start, i - start));
    }
    cell.what = cell.text.empty() && !cell.quoted ? sheet_cell::kind::empty : sheet_cell::kind::text;
    row.cells.push_back(std::move(cell));
    if (i < n && text[i] == ',') {
      ++i;
      continue;
    }
    // The end of a row: CRLF, LF, a lone CR, or the end of the text; each row keeps its own.
    if (i < n && text[i] == '\r') row.line_end += text[i++];
    if (i < n && text[i] == '\n') row.line_end += text[i++];
    row.index = table.rows.size();
    row.width = row.cells.size();
    table.rows.push_back(std::move(row));
    row = sheet_row{};
    if (i >= n) return true;
  }
}

std::string write_csv(const sheet& table, const csv_layout&) {
  std::string out;
  for (const auto& row : table.rows) {
    std::size_t next = 0;
    for (const auto& cell : row.cells) {
      // A cell the numbering put past the row's end comes after empty cells up to its column.
      for (; next < cell.column; ++next)
        if (next > 0) out += ',';
      if (next > 0) out += ',';
      ++next;
      if (cell.quoted || cell.text.find_first_of(",\"\r\n") != std::string::npos) {
        out += '"';
        for (const char ch : cell.text) {
          if (ch == '"') out += '"';
          out += ch;
        }
        out += '"';
      } else {
        out += cell.text;
      }
    }
    out += row.line_end;
  }
  return out;
}

namespace {

std::string trimmed(std::string_view text) { return u16_to_utf8(trim_spaces(utf8_to_u16(text))); }

}  // namespace

std::optional<std::size_t> find_sheet_column(const sheet_row& header, std::string_view column) {
  if (!column.empty() && column.find_first_not_of("0123456789") == std::string_view::npos) {
    if (column.size() > 5) return std::nullopt;
    const auto number = std::stoul(std::string(column));
    if (number == 0 || number > sheet_column_limit) return std::nullopt;
    return static_cast<std::size_t>(number - 1);
  }
  for (const auto& cell : header.cells)
    if (trimmed(cell.text) == column) return cell.column;
  return std::nullopt;
}

std::optional<std::size_t> usual_name_column(const sheet_row& header) {
  for (const char* usual : usual_name_headers)
    if (auto column = find_sheet_column(header, usual)) return column;
  return std::nullopt;
}

}  // namespace zzh
