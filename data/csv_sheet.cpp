// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// CSV is read by hand: the format is a dozen lines of RFC 4180, and the writer must know which cells
// were quoted and which line end the file used to give every other cell back as it was, which the
// CSV libraries in Debian do not report.

#include "data/csv_sheet.h"

#include "util/text_utils.h"

namespace zzh {

bool parse_csv(std::string_view text, sheet& table, csv_layout& layout, std::string& error) {
  table.rows.clear();
  layout = csv_layout{};
  if (text.starts_with("\xEF\xBB\xBF")) {
    layout.bom = true;
    text.remove_prefix(3);
  }
  bool line_end_seen = false;
  std::vector<sheet_cell> row;
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (n == 0) return true;
  while (true) {
    sheet_cell cell;
    if (i < n && text[i] == '"') {
      const std::size_t row_number = table.rows.size() + 1;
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
        cell.text += text[i++];
      }
      if (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') {
        error = "row " + std::to_string(row_number) + ": text after a closing quote";
        return false;
      }
    } else {
      const std::size_t start = i;
      while (i < n && text[i] != ',' && text[i] != '\n' && text[i] != '\r') ++i;
      cell.text = std::string(text.substr(start, i - start));
    }
    cell.what = cell.text.empty() && !cell.quoted ? sheet_cell::kind::empty : sheet_cell::kind::text;
    row.push_back(std::move(cell));
    if (i < n && text[i] == ',') {
      ++i;
      continue;
    }
    // The end of a row: CRLF, LF, a lone CR, or the end of the text.
    std::string end;
    if (i < n && text[i] == '\r') end += text[i++];
    if (i < n && text[i] == '\n') end += text[i++];
    if (!end.empty() && !line_end_seen) {
      layout.line_end = end;
      line_end_seen = true;
    }
    table.rows.push_back(std::move(row));
    row.clear();
    if (i >= n) {
      layout.final_line_end = !end.empty();
      return true;
    }
  }
}

std::string write_csv(const sheet& table, const csv_layout& layout) {
  std::string out;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const auto& row = table.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) out += ',';
      const auto& cell = row[c];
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
    if (r + 1 < table.rows.size() || layout.final_line_end) out += layout.line_end;
  }
  return out;
}

namespace {

std::string trimmed(std::string_view text) { return u16_to_utf8(trim_spaces(utf8_to_u16(text))); }

}  // namespace

std::optional<std::size_t> find_sheet_column(const std::vector<sheet_cell>& header, std::string_view column) {
  if (!column.empty() && column.find_first_not_of("0123456789") == std::string_view::npos) {
    const auto number = std::stoull(std::string(column.substr(0, 9)));
    if (number == 0) return std::nullopt;
    return static_cast<std::size_t>(number - 1);
  }
  for (std::size_t i = 0; i < header.size(); ++i)
    if (trimmed(header[i].text) == column) return i;
  return std::nullopt;
}

std::optional<std::size_t> usual_name_column(const std::vector<sheet_cell>& header) {
  for (const char* usual : usual_name_headers)
    if (auto column = find_sheet_column(header, usual)) return column;
  return std::nullopt;
}

}  // namespace zzh
