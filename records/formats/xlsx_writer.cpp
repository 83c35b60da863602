// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Writing an XLSX sheet in place: the changed cells are spliced into the sheet's XML at the byte
// offsets expat reports, and the archive is rewritten by libzip with that one part replaced, every
// other entry copied as it was stored.

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "records/formats/sheet.h"
#include "records/formats/xlsx_archive.h"
#include "records/formats/xlsx_cells.h"
#include "records/formats/xml_events.h"
#include "records/formats/xml_name.h"

namespace zzh {

namespace {

using namespace xlsx;

// A change to the sheet's text: `erase` bytes at `offset` replaced by `insert`.
struct splice {
  std::size_t offset = 0, erase = 0;
  std::string insert;
};

// The value of attribute `name` in the start tag `tag`: its offset in tag and its length; nullopt
// when the tag has none. Quoted values are skipped whole, so a value never passes for a name.
std::optional<std::pair<std::size_t, std::size_t>> attribute_span(std::string_view tag,
                                                                  std::string_view name) {
  std::size_t i = 1;
  while (i < tag.size() && tag[i] != ' ' && tag[i] != '\t' && tag[i] != '\n' && tag[i] != '\r' &&
         tag[i] != '/' && tag[i] != '>')
    ++i;
  while (i < tag.size()) {
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '\n' || tag[i] == '\r')) ++i;
    const std::size_t name_start = i;
    while (i < tag.size() && tag[i] != '=' && tag[i] != ' ' && tag[i] != '\t' && tag[i] != '\n' &&
           tag[i] != '\r' && tag[i] != '/' && tag[i] != '>')
      ++i;
    const std::string_view attribute_name = tag.substr(name_start, i - name_start);
    while (i < tag.size() && tag[i] != '=' && tag[i] != '>') ++i;
    if (i >= tag.size() || tag[i] != '=') return std::nullopt;
    ++i;
    while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') ++i;
    if (i >= tag.size()) return std::nullopt;
    const char quote = tag[i++];
    const std::size_t value_start = i;
    while (i < tag.size() && tag[i] != quote) ++i;
    if (i >= tag.size()) return std::nullopt;
    if (attribute_name == name) return std::pair{value_start, i - value_start};
    ++i;
  }
  return std::nullopt;
}

struct edit {
  std::size_t row = 0, column = 0;
  std::string text;
};

// How a part's XML is encoded, found as expat finds it: a byte-order mark, the first bytes of UTF-16
// without one, else the encoding its declaration names (UTF-8 when it names none).
struct xml_encoding {
  std::string name = "UTF-8";  // as iconv names it
  char32_t last = 0x10FFFF;    // the last character it holds
};

bool find_encoding(std::string_view xml, xml_encoding& found, std::string& error) {
  found = {};
  if (xml.starts_with("\xFF\xFE") || (xml.size() >= 2 && xml[0] == '<' && xml[1] == '\0')) {
    found.name = "UTF-16LE";
  } else if (xml.starts_with("\xFE\xFF") || (xml.size() >= 2 && xml[0] == '\0' && xml[1] == '<')) {
    found.name = "UTF-16BE";
  }
  if (found.name != "UTF-8") return true;
  // After a UTF-8 byte-order mark the declaration still names the encoding, as expat reads it.
  if (xml.starts_with("\xEF\xBB\xBF")) xml.remove_prefix(3);
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  if (xml.size() < 6 || !xml.starts_with("<?xml") || !is_space(xml[5])) return true;
  const std::string_view declaration = xml.substr(0, xml.find("?>"));
  std::size_t i = declaration.find("encoding");
  if (i == std::string_view::npos) return true;
  i += 8;
  while (i < declaration.size() && (is_space(declaration[i]) || declaration[i] == '=')) ++i;
  if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return true;
  const std::size_t end = declaration.find(declaration[i], i + 1);
  if (end == std::string_view::npos) return true;
  const std::string_view named = declaration.substr(i + 1, end - i - 1);
  std::string lower;
  for (const char c : named) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "utf-8") return true;
  if (lower == "iso-8859-1") {
    found.name = "ISO-8859-1";
    found.last = 0xFF;
  } else if (lower == "us-ascii") {
    found.name = "US-ASCII";
    found.last = 0x7F;
  } else {
    error = "its XML is in " + std::string(named) + ", which no number cell can be written in";
    return false;
  }
  return true;
}

// UTF-8 text with each character past `last` written as a character reference, for a part whose
// encoding does not hold it.
std::string with_references(std::string_view text, char32_t last) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (code > last)
      out += "&#" + std::to_string(code) + ";";
    else
      out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

struct sheet_writer {
  XML_Parser parser = nullptr;
  std::string error;
  std::string_view xml;
  std::vector<edit> edits;                    // by row, then column
  std::size_t next = 0;                       // the first edit not yet placed
  std::size_t last_row = 0, last_column = 0;  // the bounds of every edit, for the dimension
  std::vector<splice> splices;
  xml_encoding encoding;  // the part's: its tags are read, and new markup written, in it
  std::vector<element> stack;
  row_position where;
  // The namespace prefix of sheetData ("x:" or ""), and the full names of it and of the row being
  // read, with the prefix of that row's cells: new elements take their neighbours' names.
  std::string prefix, sheet_data_name, row_name, row_prefix;
  // The row being read, when it has edits: its start tag.
  std::size_t sheet_data_start = 0, sheet_data_tag_length = 0;
  bool row_edited = false;
  std::size_t row_start = 0, row_tag_length = 0;
  // The cell being replaced.
  bool replacing = false;
  std::size_t cell_start = 0, cell_tag_length = 0;
  std::string cell_style;

  std::size_t offset() const { return static_cast<std::size_t>(XML_GetCurrentByteIndex(parser)); }
  std::size_t length() const { return static_cast<std::size_t>(XML_GetCurrentByteCount(parser)); }

  bool utf8() const { return encoding.name == "UTF-8"; }

  // The bytes of a tag of the part (`length` from `start`, which expat reports on whole
  // characters) as UTF-8.
  std::string tag_text(std::size_t start, std::size_t length) {
    const std::string_view bytes = xml.substr(start, length);
    std::string text;
    if (utf8()) return std::string(bytes);
    if (!convert_encoding(bytes, encoding.name.c_str(), "UTF-8", text, error)) text.clear();
    return text;
  }

  // UTF-8 text in the part's encoding, a character it lacks as a character reference.
  std::string in_encoding(std::string text) {
    if (utf8()) return text;
    std::string out;
    if (!convert_encoding(with_references(text, encoding.last), "UTF-8", encoding.name.c_str(), out, error))
      out.clear();
    return out;
  }

  std::string new_cell(const edit& e, const std::string& style, const std::string& cell_prefix) const {
    const std::string c = cell_prefix + "c", is = cell_prefix + "is", t = cell_prefix + "t";
    const bool spaces = !e.text.empty() && (e.text.front() == ' ' || e.text.back() == ' ');
    return "<" + c + " r=\"" + cell_reference(e.row, e.column) + "\"" +
           (style.empty() ? "" : " s=\"" + style + "\"") + " t=\"inlineStr\"><" + is + "><" + t +
           (spaces ? " xml:space=\"preserve\"" : "") + ">" + xml_escaped(e.text) + "</" + t + "></" + is +
           "></" + c + ">";
  }

  // The cells of the edits of `row` before `column`, placed from here on.
  std::string cells_before(std::size_t row, std::size_t column, const std::string& cell_prefix) {
    std::string cells;
    for (; next < edits.size() && edits[next].row == row && edits[next].column < column; ++next)
      cells += new_cell(edits[next], "", cell_prefix);
    return cells;
  }

  // Whole rows for the edits in rows before `row` that the sheet does not hold.
  std::string rows_before(std::size_t row) {
    std::string rows;
    while (next < edits.size() && edits[next].row < row) {
      const std::size_t r = edits[next].row;
      rows += "<" + prefix + "row r=\"" + std::to_string(r + 1) + "\">" +
              cells_before(r, sheet_column_limit, prefix) + "</" + prefix + "row>";
    }
    return rows;
  }

  void add(std::size_t at, std::size_t erase, std::string insert) {
    if (insert.empty() && erase == 0) return;
    if (!splices.empty() && at < splices.back().offset + splices.back().erase) {
      error = "the sheet's XML cannot be edited in place";
      return;
    }
    splices.push_back({at, erase, in_encoding(std::move(insert))});
  }

  // A start tag's attribute given a new value.
  void set_attribute(std::size_t tag_start, std::size_t tag_length, std::string_view name,
                     const std::string& value) {
    const std::string tag = tag_text(tag_start, tag_length);
    const auto span = attribute_span(tag, name);
    if (span)
      add(tag_start + in_encoding(tag.substr(0, span->first)).size(),
          in_encoding(tag.substr(span->first, span->second)).size(), xml_escaped(value));
  }

  void widen_dimension(std::size_t tag_start, std::size_t tag_length, const char* ref) {
    if (edits.empty() || !ref) return;
    std::string_view text = ref;
    const auto colon = text.find(':');
    std::size_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!cell_position(text.substr(0, colon), r1, c1)) return;
    if (colon == std::string_view::npos) {
      r2 = r1;
      c2 = c1;
    } else if (!cell_position(text.substr(colon + 1), r2, c2)) {
      return;
    }
    std::size_t first_row = r1, first_column = c1;
    for (const auto& e : edits) {
      first_row = std::min(first_row, e.row);
      first_column = std::min(first_column, e.column);
    }
    const std::size_t end_row = std::max(r2, last_row), end_column = std::max(c2, last_column);
    if (first_row == r1 && first_column == c1 && end_row == r2 && end_column == c2) return;
    set_attribute(tag_start, tag_length, "ref",
                  cell_reference(first_row, first_column) + ":" + cell_reference(end_row, end_column));
  }

  void start(std::string_view name, const char* full_name, const XML_Char** attributes) {
    const element e = element_of(name);
    if (name == "dimension" && stack.size() == 1)
      widen_dimension(offset(), length(), attribute(attributes, "ref"));
    if (e == element::sheet_data && stack.size() == 1) {
      const std::string_view full = full_name;
      prefix = std::string(full.substr(0, full.size() - name.size()));
      sheet_data_name = full;
      sheet_data_start = offset();
      sheet_data_tag_length = length();
    } else if (e == element::row && at_rows(stack)) {
      if (!where.start_row(attribute(attributes, "r"), error)) return;
      add(offset(), 0, rows_before(where.row));
      row_edited = next < edits.size() && edits[next].row == where.row;
      row_start = offset();
      row_tag_length = length();
      row_name = full_name;
      row_prefix = row_name.substr(0, row_name.size() - name.size());
      if (row_edited) widen_spans(attribute(attributes, "spans"));
    } else if (e == element::c && row_edited && at_cells(stack)) {
      std::size_t column = 0;
      if (!where.start_cell(attribute(attributes, "r"), column, error)) return;
      // A cell without a reference follows the one before it, so one is never placed before it.
      add(offset(), 0, cells_before(where.row, column, row_prefix));
      if (next < edits.size() && edits[next].row == where.row && edits[next].column == column) {
        replacing = true;
        cell_start = offset();
        cell_tag_length = length();
        const char* style = attribute(attributes, "s");
        cell_style = style ? style : "";
      }
    }
    stack.push_back(e);
  }

  void widen_spans(const char* spans) {
    if (!spans) return;
    std::size_t widest = 0;
    for (std::size_t i = next; i < edits.size() && edits[i].row == where.row; ++i)
      widest = edits[i].column + 1;
    // spans="1:3" (or a list of such ranges): the columns the row's cells cover, 1-based.
    const std::string_view text = spans;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return;
    const auto first = decimal(text.substr(0, colon));
    const auto end = decimal(text.substr(text.rfind(':') + 1));
    if (!first || !end || *end >= widest) return;
    set_attribute(row_start, row_tag_length, "spans",
                  std::to_string(std::min(*first, widest)) + ":" + std::to_string(widest));
  }

  void end(std::string_view) {
    const element e = stack.back();
    stack.pop_back();
    const bool self_closed = length() == 0;
    if (e == element::c && replacing && at_cells(stack)) {
      replacing = false;
      const std::size_t end_offset = self_closed ? cell_start + cell_tag_length : offset() + length();
      add(cell_start, end_offset - cell_start, new_cell(edits[next++], cell_style, row_prefix));
    } else if (e == element::row && row_edited && at_rows(stack)) {
      row_edited = false;
      close_element(self_closed, row_start, row_tag_length, row_name,
                    cells_before(where.row, sheet_column_limit, row_prefix));
    } else if (e == element::sheet_data && stack.size() == 1) {
      close_element(self_closed, sheet_data_start, sheet_data_tag_length, sheet_data_name,
                    rows_before(sheet_row_limit));
    }
  }

  // Content put at the end of an element: before its end tag, or into it when it was written
  // self-closed (<row r="2"/>).
  void close_element(bool self_closed, std::size_t tag_start, std::size_t tag_length, const std::string& name,
                     std::string content) {
    if (content.empty()) return;
    if (!self_closed)
      add(offset(), 0, std::move(content));
    else if (tag_text(tag_start, tag_length).ends_with("/>"))
      add(tag_start + tag_length - in_encoding("/>").size(), in_encoding("/>").size(),
          ">" + content + "</" + name + ">");
  }

  void text(std::string_view) {}
};

}  // namespace

bool write_xlsx_sheet(const xlsx_book& book, std::size_t index, const sheet& table, std::string& out,
                      std::string& error) {
  sheet_writer writer;
  for (const auto& row : table.rows)
    for (const auto& cell : row.cells)
      if (cell.changed) {
        writer.edits.push_back({row.index, cell.column, cell.text});
        writer.last_row = std::max(writer.last_row, row.index);
        writer.last_column = std::max(writer.last_column, cell.column);
      }
  if (writer.edits.empty()) {
    out = book.bytes;
    return true;
  }
  zip_source_t* source = nullptr;
  zip_archive archive = open_archive(book.bytes, 0, &source, error);
  if (!archive) return false;
  std::unique_ptr<zip_source_t, decltype(&zip_source_free)> kept(source, &zip_source_free);
  const std::string& part = book.sheet_parts[index];
  std::string xml;
  if (!read_part(archive.get(), part, xml, error)) return false;
  // The new cells go into the sheet in its own encoding, so that its bytes are never mixed with
  // another encoding's.
  const std::string what = "sheet \"" + table.name + "\"";
  if (!find_encoding(xml, writer.encoding, error)) {
    error = what + ": " + error;
    return false;
  }
  writer.xml = xml;
  if (!parse_xml(xml, writer, what, error)) return false;
  if (writer.next != writer.edits.size()) {
    error = "sheet \"" + table.name + "\" has no place for cell " +
            cell_reference(writer.edits[writer.next].row, writer.edits[writer.next].column);
    return false;
  }
  std::string edited;
  edited.reserve(xml.size() + writer.edits.size() * 64);
  std::size_t copied = 0;
  for (const auto& s : writer.splices) {
    edited.append(xml, copied, s.offset - copied);
    edited += s.insert;
    copied = s.offset + s.erase;
  }
  edited.append(xml, copied);
  xml.clear();
  xml.shrink_to_fit();

  const zip_int64_t entry = zip_name_locate(archive.get(), part.c_str(), 0);
  zip_source_t* replacement = zip_source_buffer(archive.get(), edited.data(), edited.size(), 0);
  if (entry < 0 || !replacement ||
      zip_file_replace(archive.get(), static_cast<zip_uint64_t>(entry), replacement, 0) != 0) {
    if (replacement) zip_source_free(replacement);
    error = std::string("the sheet cannot be replaced in the workbook (") + zip_strerror(archive.get()) + ")";
    return false;
  }
  if (zip_close(archive.get()) != 0) {
    error = std::string("the workbook cannot be written (") + zip_strerror(archive.get()) + ")";
    return false;
  }
  archive.release();
  zip_stat_t stat;
  if (zip_source_stat(source, &stat) != 0 || zip_source_open(source) != 0) {
    error = "the workbook cannot be written";
    return false;
  }
  out.resize(static_cast<std::size_t>(stat.size));
  const zip_int64_t got = zip_source_read(source, out.data(), stat.size);
  zip_source_close(source);
  if (got != static_cast<zip_int64_t>(stat.size)) {
    error = "the workbook cannot be written";
    return false;
  }
  return true;
}

}  // namespace zzh
