// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// XLSX with libzip and expat. The sheet is read as a stream of XML events, so that memory follows
// the cells it holds, and written by splicing the changed cells into its XML at the byte offsets
// expat reports; the archive is rewritten by libzip with that one part replaced, every other entry
// copied as it was stored.

#include <expat.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "records/formats/sheet.h"
#include "records/formats/xml_name.h"

namespace zzh {

namespace {

struct zip_closer {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using zip_archive = std::unique_ptr<zip_t, zip_closer>;

// The archive in bytes. One opened for writing (kept_source set) works on a copy of its own: libzip
// frees the buffers of an archive it has written, and takes parts of the old one into the new.
zip_archive open_archive(std::string_view bytes, int flags, zip_source_t** kept_source, std::string& error) {
  zip_error_t zip_error;
  zip_error_init(&zip_error);
  void* copy = nullptr;
  if (kept_source) {
    copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) {
      error = "out of memory";
      return nullptr;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
  }
  zip_source_t* source =
      zip_source_buffer_create(copy ? copy : bytes.data(), bytes.size(), copy ? 1 : 0, &zip_error);
  if (!source) std::free(copy);
  zip_archive archive(source ? zip_open_from_source(source, flags, &zip_error) : nullptr);
  if (!archive) {
    if (source) zip_source_free(source);
    error = std::string("not an XLSX file (") + zip_error_strerror(&zip_error) + ")";
  } else if (kept_source) {
    zip_source_keep(source);
    *kept_source = source;
  }
  zip_error_fini(&zip_error);
  return archive;
}

// A part read a piece at a time into `consume` (false stops), at most xlsx_part_limit bytes whatever
// its entry claims, `last` set on the final (empty) piece; false with error when it is missing,
// larger or damaged.
template <typename Consume>
bool read_part_pieces(zip_t* archive, const std::string& name, Consume consume, std::string& error) {
  zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
  if (!file) {
    error = "the workbook has no part " + name;
    return false;
  }
  // Pieces of the size the entry claims, doubling up to 4 MiB when it claims too little: expat
  // (before 2.6) scans a token that spans pieces again with each new one.
  zip_stat_t stat;
  zip_stat_init(&stat);
  const bool sized = zip_stat(archive, name.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
  constexpr std::size_t largest_piece = std::size_t{4} << 20;
  std::size_t piece_size = std::clamp<std::size_t>(sized ? stat.size + 1 : 0, 4096, largest_piece);
  std::unique_ptr<char[]> buffer(new char[piece_size]);
  std::size_t total = 0;
  bool ok = true;
  while (ok) {
    const zip_int64_t got = zip_fread(file, buffer.get(), piece_size);
    if (got < 0) {
      error = "the workbook's part " + name + " cannot be unpacked (" + zip_file_strerror(file) + ")";
      ok = false;
      break;
    }
    total += static_cast<std::size_t>(got);
    if (total > xlsx_part_limit) {
      error = "the workbook's part " + name + " unpacks to more than " +
              std::to_string(xlsx_part_limit >> 20) + " MiB";
      ok = false;
      break;
    }
    ok = consume(std::string_view(buffer.get(), static_cast<std::size_t>(got)), got == 0);
    if (got == 0) break;
    if (static_cast<std::size_t>(got) == piece_size && piece_size < largest_piece) {
      piece_size *= 2;
      buffer.reset(new char[piece_size]);
    }
  }
  zip_fclose(file);
  return ok;
}

bool read_part(zip_t* archive, const std::string& name, std::string& out, std::string& error) {
  out.clear();
  return read_part_pieces(
      archive, name,
      [&out](std::string_view piece, bool) {
        out += piece;
        return true;
      },
      error);
}

// Expat calling the start, end and text members of handler with local names; the handler stops the
// parse by setting its `error`. Fed the text of a part in one piece or several.
template <typename Handler>
class xml_events {
 public:
  xml_events(Handler& handler, std::string what) : m_handler(handler), m_what(std::move(what)) {
    if (!m_parser) return;
    handler.parser = m_parser.get();
    XML_SetUserData(m_parser.get(), &handler);
    XML_SetElementHandler(m_parser.get(), &start, &end);
    XML_SetCharacterDataHandler(m_parser.get(), &text);
    XML_SetStartDoctypeDeclHandler(m_parser.get(), &doctype);
  }

  // False with error when the text is not well-formed or the handler stopped.
  bool feed(std::string_view piece, bool last, std::string& error) {
    if (!m_parser) {
      error = "out of memory";
      return false;
    }
    // xlsx_part_limit keeps a piece within an int.
    const bool parsed = XML_Parse(m_parser.get(), piece.data(), static_cast<int>(piece.size()),
                                  last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
    if (!m_handler.error.empty()) {
      error = m_what + ": " + m_handler.error;
      return false;
    }
    if (!parsed) {
      error = m_what + " is not well-formed XML (line " +
              std::to_string(XML_GetCurrentLineNumber(m_parser.get())) + ": " +
              XML_ErrorString(XML_GetErrorCode(m_parser.get())) + ")";
      return false;
    }
    return true;
  }

 private:
  static void start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto& h = *static_cast<Handler*>(data);
    if (h.error.empty()) h.start(local_name(name), name, attributes);
    if (!h.error.empty()) XML_StopParser(h.parser, XML_FALSE);
  }
  static void end(void* data, const XML_Char* name) {
    auto& h = *static_cast<Handler*>(data);
    if (h.error.empty()) h.end(local_name(name));
    if (!h.error.empty()) XML_StopParser(h.parser, XML_FALSE);
  }
  // The parts of a package may not declare a DTD; refusing one also keeps entities, which expand to
  // text that is not at the offsets the writer splices at, out of the sheet.
  static void doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto& h = *static_cast<Handler*>(data);
    h.error = "a document type declaration, which a workbook's parts may not hold";
    XML_StopParser(h.parser, XML_FALSE);
  }
  static void text(void* data, const XML_Char* s, int length) {
    static_cast<Handler*>(data)->text(std::string_view(s, static_cast<std::size_t>(length)));
  }

  Handler& m_handler;
  std::string m_what;
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> m_parser{
      XML_ParserCreate(nullptr), &XML_ParserFree};
};

template <typename Handler>
bool parse_xml(std::string_view text, Handler& handler, const std::string& what, std::string& error) {
  return xml_events<Handler>(handler, what).feed(text, true, error);
}

// A part parsed as it is unpacked, so that what it holds and not its size takes memory.
template <typename Handler>
bool parse_part(zip_t* archive, const std::string& name, Handler& handler, const std::string& what,
                std::string& error) {
  xml_events<Handler> events(handler, what);
  return read_part_pieces(
      archive, name, [&](std::string_view piece, bool last) { return events.feed(piece, last, error); },
      error);
}

const char* attribute(const XML_Char** attributes, std::string_view name) {
  for (; *attributes; attributes += 2)
    if (name == attributes[0]) return attributes[1];
  return nullptr;
}

// The value of a namespaced attribute with this local name (r:id), whatever its prefix.
const char* prefixed_attribute(const XML_Char** attributes, std::string_view name) {
  for (; *attributes; attributes += 2) {
    const std::string_view full = attributes[0];
    if (full.find(':') != std::string_view::npos && local_name(full) == name) return attributes[1];
  }
  return nullptr;
}

// A decimal number of at most 12 digits (leading and trailing spaces allowed, as XML may indent).
std::optional<std::size_t> decimal(std::string_view text) {
  while (!text.empty() &&
         (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
    text.remove_suffix(1);
  if (text.empty() || text.size() > 12) return std::nullopt;
  std::size_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  return value;
}

std::string column_letters(std::size_t column) {
  std::string letters;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

std::string cell_reference(std::size_t row, std::size_t column) {
  return column_letters(column) + std::to_string(row + 1);
}

// "BC12" -> column 54 and row 11 (0-based); false when the reference is malformed or past XFD or
// the last row.
bool cell_position(std::string_view ref, std::size_t& row, std::size_t& column) {
  std::size_t i = 0, column_number = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 4)
    column_number = column_number * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
  const auto row_number = decimal(ref.substr(i));
  if (i == 0 || !row_number || ref.substr(i).find_first_not_of("0123456789") != std::string_view::npos ||
      column_number > sheet_column_limit || *row_number == 0 || *row_number > sheet_row_limit)
    return false;
  row = *row_number - 1;
  column = column_number - 1;
  return true;
}

// The part a relationship's target names, relative to the workbook's folder xl/ or absolute.
std::string part_path(std::string_view target) {
  if (target.starts_with("/")) return std::string(target.substr(1));
  return "xl/" + std::string(target);
}

struct relationships_reader {
  XML_Parser parser = nullptr;
  std::string error;
  std::map<std::string, std::string> targets;  // by Id
  std::string shared_strings;                  // the target of the shared strings relationship
  void start(std::string_view name, const char*, const XML_Char** attributes) {
    if (name != "Relationship") return;
    const char* id = attribute(attributes, "Id");
    const char* target = attribute(attributes, "Target");
    const char* type = attribute(attributes, "Type");
    if (!id || !target) return;
    targets[id] = target;
    if (type && std::string_view(type).ends_with("/sharedStrings")) shared_strings = target;
  }
  void end(std::string_view) {}
  void text(std::string_view) {}
};

struct workbook_reader {
  XML_Parser parser = nullptr;
  std::string error;
  std::vector<std::pair<std::string, std::string>> sheets;  // name, relationship id
  void start(std::string_view name, const char*, const XML_Char** attributes) {
    if (name != "sheet") return;
    const char* sheet_name = attribute(attributes, "name");
    const char* id = prefixed_attribute(attributes, "id");
    sheets.emplace_back(sheet_name ? sheet_name : "", id ? id : "");
  }
  void end(std::string_view) {}
  void text(std::string_view) {}
};

// The elements the string and sheet readers look at; every other is `other`.
enum class element : unsigned char { other, sheet_data, row, c, v, f, is, si, r, t, phonetic };

element element_of(std::string_view name) {
  static const std::pair<std::string_view, element> names[] = {{"sheetData", element::sheet_data},
                                                               {"row", element::row},
                                                               {"c", element::c},
                                                               {"v", element::v},
                                                               {"f", element::f},
                                                               {"is", element::is},
                                                               {"si", element::si},
                                                               {"r", element::r},
                                                               {"t", element::t},
                                                               {"rPh", element::phonetic}};
  for (const auto& [text, e] : names)
    if (text == name) return e;
  return element::other;
}

// The text of a string item (<si> or <is>) is that of its <t>, or of the <t> of each rich-text run
// <r>; phonetic guides <rPh> are not part of the value. `stack` ends with the <t> being read.
bool in_string_text(const std::vector<element>& stack, element item) {
  const std::size_t n = stack.size();
  if (n >= 2 && stack[n - 1] == element::t && stack[n - 2] == item) return true;
  return n >= 3 && stack[n - 1] == element::t && stack[n - 2] == element::r && stack[n - 3] == item;
}

// The sheet's rows are the <row> children of its root's <sheetData>, their cells the <c> children of
// those: `stack` (ending `inner` elements below) is where a row, or a cell, starts.
bool at_rows(const std::vector<element>& stack) {
  return stack.size() == 2 && stack[1] == element::sheet_data;
}
bool at_cells(const std::vector<element>& stack, std::size_t inner = 0) {
  return stack.size() == 3 + inner && stack[2] == element::row && stack[1] == element::sheet_data &&
         (inner == 0 || stack[3] == element::c);
}

struct shared_strings_reader {
  XML_Parser parser = nullptr;
  std::string error;
  std::vector<element> stack;
  // Every string one after the other, and where each ends: a few bytes an item, however many.
  std::string all;
  std::vector<std::size_t> ends;
  void start(std::string_view name, const char*, const XML_Char**) { stack.push_back(element_of(name)); }
  void end(std::string_view) {
    if (stack.back() == element::si && stack.size() == 2) ends.push_back(all.size());
    stack.pop_back();
  }
  void text(std::string_view s) {
    if (stack.size() >= 3 && stack[1] == element::si && in_string_text(stack, element::si)) all += s;
  }
};

// Where the sheet reader is: the row being read and the last cell.
struct row_position {
  std::size_t next_row = 0;  // the index a row without r gets
  bool any_row = false;
  std::size_t row = 0;
  std::size_t next_column = 0;
  bool any_cell = false;

  // The index of a row from its r; false with error when it is out of range or order.
  bool start_row(const char* r, std::string& error) {
    if (r) {
      const auto number = decimal(r);
      if (!number || *number == 0 || *number > sheet_row_limit) {
        error = std::string("row ") + r + " is out of range (1 to " + std::to_string(sheet_row_limit) + ")";
        return false;
      }
      if (any_row && *number - 1 < next_row) {
        error = std::string("row ") + r + " comes after row " + std::to_string(next_row);
        return false;
      }
      row = *number - 1;
    } else {
      if (next_row >= sheet_row_limit) {
        error = "a row follows the last row";
        return false;
      }
      row = next_row;
    }
    next_row = row + 1;
    any_row = true;
    next_column = 0;
    any_cell = false;
    return true;
  }

  // The column of a cell from its r; false with error when it is malformed, in another row or out
  // of order.
  bool start_cell(const char* r, std::size_t& column, std::string& error) {
    if (r) {
      std::size_t cell_row = 0;
      if (!cell_position(r, cell_row, column)) {
        error = std::string("cell reference \"") + r + "\" is not a cell";
        return false;
      }
      if (cell_row != row) {
        error = std::string("cell ") + r + " is not in row " + std::to_string(row + 1);
        return false;
      }
      if (any_cell && column < next_column) {
        error = std::string("cell ") + r + " comes after cell " + cell_reference(row, next_column - 1);
        return false;
      }
    } else {
      if (next_column >= sheet_column_limit) {
        error = "a cell follows column XFD in row " + std::to_string(row + 1);
        return false;
      }
      column = next_column;
    }
    next_column = column + 1;
    any_cell = true;
    return true;
  }
};

struct sheet_reader {
  XML_Parser parser = nullptr;
  std::string error;
  const shared_strings_reader* strings = nullptr;
  sheet* table = nullptr;
  std::vector<element> stack;
  row_position where;
  sheet_row row;
  sheet_cell cell;
  std::string type, value;
  bool has_value = false;
  int sheet_data_seen = 0;

  void start(std::string_view name, const char*, const XML_Char** attributes) {
    const element e = element_of(name);
    if (e == element::sheet_data && stack.size() == 1 && sheet_data_seen++) {
      error = "the sheet holds more than one sheetData";
      return;
    }
    if (e == element::row && at_rows(stack)) {
      if (!where.start_row(attribute(attributes, "r"), error)) return;
      row = sheet_row{};
      row.index = where.row;
    } else if (e == element::c && at_cells(stack)) {
      cell = sheet_cell{};
      if (!where.start_cell(attribute(attributes, "r"), cell.column, error)) return;
      const char* t = attribute(attributes, "t");
      type = t ? t : "n";
      value.clear();
      has_value = false;
      row.width = cell.column + 1;
    } else if (stack.size() == 4 && at_cells(stack, 1)) {
      if (e == element::f) cell.formula = true;
      if (e == element::v) has_value = true;
    }
    stack.push_back(e);
  }

  void end(std::string_view) {
    const element e = stack.back();
    stack.pop_back();
    if (e == element::c && at_cells(stack)) {
      finish_cell();
    } else if (e == element::row && at_rows(stack)) {
      table->rows.push_back(std::move(row));
    }
  }

  void text(std::string_view s) {
    // <c><v>, and <c><is><t> or <c><is><r><t> (an inline string).
    if (stack.size() == 5 && stack[4] == element::v && at_cells(stack, 2))
      value += s;
    else if (stack.size() >= 6 && stack[4] == element::is && at_cells(stack, stack.size() - 3) &&
             in_string_text(stack, element::is))
      cell.text += s;
  }

  void finish_cell() {
    const std::string reference = cell_reference(row.index, cell.column);
    if (type == "s") {
      const auto index = decimal(value);
      if (!index) {
        error = "cell " + reference + " names shared string \"" + value + "\", which is no number";
        return;
      }
      const std::size_t count = strings ? strings->ends.size() : 0;
      if (*index >= count) {
        error = "cell " + reference + " names shared string " + std::to_string(*index) +
                ", but the workbook has " + std::to_string(count);
        return;
      }
      const std::size_t begin = *index == 0 ? 0 : strings->ends[*index - 1];
      cell.text = strings->all.substr(begin, strings->ends[*index] - begin);
      cell.what = sheet_cell::kind::text;
    } else if (type == "inlineStr") {
      cell.what = sheet_cell::kind::text;
    } else {
      cell.text = value;
      if (type == "str" || type == "d")
        cell.what = sheet_cell::kind::text;
      else if (type == "b")
        cell.what = sheet_cell::kind::boolean;
      else if (type == "e")
        cell.what = sheet_cell::kind::error;
      else if (has_value)
        cell.what = sheet_cell::kind::number;
    }
    if (cell.what != sheet_cell::kind::empty || cell.formula) row.cells.push_back(std::move(cell));
  }
};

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

struct sheet_writer {
  XML_Parser parser = nullptr;
  std::string error;
  std::string_view xml;
  std::vector<edit> edits;                    // by row, then column
  std::size_t next = 0;                       // the first edit not yet placed
  std::size_t last_row = 0, last_column = 0;  // the bounds of every edit, for the dimension
  std::vector<splice> splices;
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
    splices.push_back({at, erase, std::move(insert)});
  }

  // A start tag's attribute given a new value.
  void set_attribute(std::size_t tag_start, std::size_t tag_length, std::string_view name,
                     const std::string& value) {
    const auto span = attribute_span(xml.substr(tag_start, tag_length), name);
    if (span) add(tag_start + span->first, span->second, xml_escaped(value));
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
    else if (tag_length >= 2 && xml.substr(tag_start + tag_length - 2, 2) == "/>")
      add(tag_start + tag_length - 2, 2, ">" + content + "</" + name + ">");
  }

  void text(std::string_view) {}
};

bool load_shared_strings(zip_t* archive, const xlsx_book& book, shared_strings_reader& strings,
                         std::string& error) {
  if (book.shared_strings_part.empty()) return true;
  return parse_part(archive, book.shared_strings_part, strings, "the shared strings", error);
}

}  // namespace

bool open_xlsx(std::string_view bytes, xlsx_book& book, std::string& error) {
  book = xlsx_book{};
  book.bytes = bytes;
  zip_archive archive = open_archive(bytes, ZIP_RDONLY, nullptr, error);
  if (!archive) return false;
  std::string workbook_xml, relationships_xml;
  if (!read_part(archive.get(), "xl/workbook.xml", workbook_xml, error) ||
      !read_part(archive.get(), "xl/_rels/workbook.xml.rels", relationships_xml, error)) {
    error = "not an XLSX workbook (" + error + ")";
    return false;
  }
  workbook_reader workbook;
  relationships_reader relationships;
  if (!parse_xml(workbook_xml, workbook, "the workbook", error) ||
      !parse_xml(relationships_xml, relationships, "the workbook's relationships", error))
    return false;
  for (const auto& [name, id] : workbook.sheets) {
    const auto target = relationships.targets.find(id);
    if (target == relationships.targets.end()) {
      error = "sheet \"" + name + "\" has no part in the workbook";
      return false;
    }
    book.sheet_names.push_back(name);
    book.sheet_parts.push_back(part_path(target->second));
  }
  if (!relationships.shared_strings.empty())
    book.shared_strings_part = part_path(relationships.shared_strings);
  if (book.sheet_names.empty()) {
    error = "the workbook has no sheet";
    return false;
  }
  return true;
}

std::optional<std::size_t> find_xlsx_sheet(const xlsx_book& book, const std::string& name) {
  if (name.empty()) return 0;
  const auto& names = book.sheet_names;
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<std::size_t>(found - names.begin());
}

bool read_xlsx_sheet(const xlsx_book& book, std::size_t index, sheet& table, std::string& error) {
  table = sheet{};
  table.name = book.sheet_names.at(index);
  zip_archive archive = open_archive(book.bytes, ZIP_RDONLY, nullptr, error);
  if (!archive) return false;
  shared_strings_reader strings;
  if (!load_shared_strings(archive.get(), book, strings, error)) return false;
  sheet_reader reader;
  reader.strings = &strings;
  reader.table = &table;
  return parse_part(archive.get(), book.sheet_parts[index], reader, "sheet \"" + table.name + "\"", error);
}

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
  writer.xml = xml;
  if (!parse_xml(xml, writer, "sheet \"" + table.name + "\"", error)) return false;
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
