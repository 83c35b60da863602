// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// CSV is read by hand: the format is a dozen lines of RFC 4180, and the writer must know which cells
// were quoted and which line end the file used to give every other cell back as it was, which the
// CSV libraries in Debian do not report.

#include "records/sheet.h"
#include "util/encoding_converter.h"

namespace zzh {

bool parse_csv(std::string_view as_text, sheet& table, csv_layout& layout, std::string& ls_error) {
  table.rows.clear();
  layout = csv_layout{};
  if (as_text.starts_with("\xEF\xBB\xBF")) {
    layout.bom = true;
    as_text.remove_prefix(3);
  }
  bool lb_line_end_seen = false;
  std::vector<sheet_cell> lo_row;
  std::size_t i = 0;
  const std::size_t n = as_text.size();
  if (n == 0) return true;
  while (true) {
    sheet_cell lo_cell;
    if (i < n && as_text[i] == '"') {
      const std::size_t li_row = table.rows.size() + 1;
      lo_cell.quoted = true;
      ++i;
      while (true) {
        if (i >= n) {
          ls_error = "row " + std::to_string(li_row) + ": a quoted field is never closed";
          return false;
        }
        if (as_text[i] == '"') {
          if (i + 1 < n && as_text[i + 1] == '"') {
            lo_cell.text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        lo_cell.text += as_text[i++];
      }
      if (i < n && as_text[i] != ',' && as_text[i] != '\n' && as_text[i] != '\r') {
        ls_error = "row " + std::to_string(li_row) + ": text after a closing quote";
        return false;
      }
    } else {
      const std::size_t li_start = i;
      while (i < n && as_text[i] != ',' && as_text[i] != '\n' && as_text[i] != '\r') ++i;
      lo_cell.text = std::string(as_text.substr(li_start, i - li_start));
    }
    lo_cell.what = lo_cell.text.empty() && !lo_cell.quoted ? sheet_cell::kind::empty : sheet_cell::kind::text;
    lo_row.push_back(std::move(lo_cell));
    if (i < n && as_text[i] == ',') {
      ++i;
      continue;
    }
    // The end of a row: CRLF, LF, a lone CR, or the end of the text.
    std::string ls_end;
    if (i < n && as_text[i] == '\r') ls_end += as_text[i++];
    if (i < n && as_text[i] == '\n') ls_end += as_text[i++];
    if (!ls_end.empty() && !lb_line_end_seen) {
      layout.line_end = ls_end;
      lb_line_end_seen = true;
    }
    table.rows.push_back(std::move(lo_row));
    lo_row.clear();
    if (i >= n) {
      layout.final_line_end = !ls_end.empty();
      return true;
    }
  }
}

std::string write_csv(const sheet& table, const csv_layout& layout) {
  std::string ls_out;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    const auto& lo_row = table.rows[r];
    for (std::size_t c = 0; c < lo_row.size(); ++c) {
      if (c > 0) ls_out += ',';
      const auto& lo_cell = lo_row[c];
      if (lo_cell.quoted || lo_cell.text.find_first_of(",\"\r\n") != std::string::npos) {
        ls_out += '"';
        for (const char ch : lo_cell.text) {
          if (ch == '"') ls_out += '"';
          ls_out += ch;
        }
        ls_out += '"';
      } else {
        ls_out += lo_cell.text;
      }
    }
    if (r + 1 < table.rows.size() || layout.final_line_end) ls_out += layout.line_end;
  }
  return ls_out;
}

bool convert_encoding(std::string_view as_bytes, const char* as_from, const char* as_to, std::string& ls_out,
                      std::string& ls_error) {
  encoding_converter converter(as_to, as_from);
  if (!converter.known()) {
    ls_out.clear();
    ls_error = std::string("iconv cannot convert ") + as_from + " to " + as_to;
    return false;
  }
  std::size_t bad_at = 0;
  if (converter.convert(as_bytes, ls_out, bad_at)) return true;
  ls_error = "byte " + std::to_string(bad_at) + " is not valid " + as_from;
  return false;
}

}  // namespace zzh
