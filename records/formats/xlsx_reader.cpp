// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Reading an XLSX workbook: its sheets from the workbook and its relationships, then one sheet as a
// stream of XML events (xml_events.h), with the shared strings it names.

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "records/formats/sheet.h"
#include "records/formats/xlsx_archive.h"
#include "records/formats/xlsx_cells.h"
#include "records/formats/xml_events.h"

namespace zzh {

namespace {

using namespace xlsx;

// Turns workbook bytes into an xlsx_book and then one of its sheets into rows of typed cells.
// Callers run open_xlsx first, then find_xlsx_sheet for an index into the book's parallel lists of
// names and parts, then read_xlsx_sheet, which opens the archive again from book.bytes. The reader
// structs receive start, end and text calls from the XML parser and report failure by setting
// their error. The string and sheet readers also keep a stack of open elements, so an element
// counts only at its proper depth. Shared strings are loaded in full before the sheet, because
// each cell is resolved as it closes.
std::string cell_limit_text() {
  return std::to_string(xlsx_cell_limit) + " characters, far more than a spreadsheet's cell holds";
}

// The length of a text in characters as a spreadsheet counts them (UTF-16 code units), added up
// piece by piece; false once it passes xlsx_cell_limit.
struct cell_length {
  std::size_t units = 0;
  bool add(std::string_view utf8) {
    for (const char c : utf8) {
      const auto byte = static_cast<unsigned char>(c);
      // UTF-8 continuation bytes (10xxxxxx) add nothing, so a character split between two pieces
      // is still counted once. A lead byte of 0xF0 or more starts a character that UTF-16 stores
      // as a surrogate pair: "é" (C3 A9) adds 1, an emoji (F0 9F 98 80) adds 2.
      if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units <= xlsx_cell_limit;
  }
};

// Serves both the package's relationships, where open_xlsx uses office_document, and the
// workbook's, where it uses targets and shared_strings.
struct relationships_reader {
  XML_Parser parser = nullptr;
  std::string error;
  std::map<std::string, std::string> targets;  // by Id
  std::string shared_strings;                  // the target of the shared strings relationship
  std::string office_document;                 // the package's: the target of its main part
  void start(std::string_view name, const char*, const XML_Char** attributes) {
    if (name != "Relationship") return;
    const char* id = attribute(attributes, "Id");
    const char* target = attribute(attributes, "Target");
    const char* type = attribute(attributes, "Type");
    if (!id || !target) return;
    // A repeated Id replaces the earlier target.
    targets[id] = target;
    // Only the end of the type URI is compared, so the namespace before it may vary. The last
    // shared strings relationship wins, but the first officeDocument one does.
    if (type && std::string_view(type).ends_with("/sharedStrings")) shared_strings = target;
    if (type && std::string_view(type).ends_with("/officeDocument") && office_document.empty())
      office_document = target;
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
    // A missing name or id is kept as an empty string, so the sheet still reaches the lookup in
    // open_xlsx instead of being dropped here.
    sheets.emplace_back(sheet_name ? sheet_name : "", id ? id : "");
  }
  void end(std::string_view) {}
  void text(std::string_view) {}
};

struct shared_strings_reader {
  XML_Parser parser = nullptr;
  std::string error;
  std::vector<element> stack;
  // Every string one after the other, and where each ends: a few bytes an item, however many.
  std::string all;
  // String i runs from ends[i - 1] (0 for the first) to ends[i]. The items "ab", "" and "cde" give
  // all = "abcde" and ends = 2, 2, 5.
  std::vector<std::size_t> ends;
  cell_length length;  // of the string being read
  void start(std::string_view name, const char*, const XML_Char**) {
    stack.push_back(element_of(name));
    if (stack.back() == element::si && stack.size() == 2) length = {};
  }
  void end(std::string_view) {
    // Tested before the pop, so the depth is the one start saw. An empty item also records its
    // end, otherwise every later index would shift.
    if (stack.back() == element::si && stack.size() == 2) ends.push_back(all.size());
    stack.pop_back();
  }
  void text(std::string_view s) {
    // Drops whitespace between elements, phonetic guides and anything else outside an item's own
    // text.
    if (stack.size() < 3 || stack[1] != element::si || !in_string_text(stack, element::si)) return;
    if (!length.add(s)) {
      // The item being read has not recorded its end yet, so ends.size() is its 0-based index.
      error = "shared string " + std::to_string(ends.size()) + " is longer than " + cell_limit_text();
      return;
    }
    all += s;
  }
};

// The caller sets strings and table before parsing. Rows go to the table one at a time, as each
// closes.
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
  cell_length length;  // of the cell's value or inline string
  bool has_value = false;
  int sheet_data_seen = 0;

  void start(std::string_view name, const char*, const XML_Char** attributes) {
    const element e = element_of(name);
    // The counter moves only for a sheetData directly under the root: the first sees 0 and passes,
    // a second sees 1 and fails.
    if (e == element::sheet_data && stack.size() == 1 && sheet_data_seen++) {
      error = "the sheet holds more than one sheetData";
      return;
    }
    if (e == element::row && at_rows(stack)) {
      if (!where.start_row(attribute(attributes, "r"), error)) return;
      row = sheet_row{};
      row.index = where.row;
    } else if (e == element::c && at_cells(stack)) {
      // The reset must come before start_cell, which writes the column into the new cell.
      cell = sheet_cell{};
      if (!where.start_cell(attribute(attributes, "r"), cell.column, error)) return;
      const char* t = attribute(attributes, "t");
      type = t ? t : "n";
      value.clear();
      length = {};
      has_value = false;
      // start_cell accepts only rising columns, so the latest cell sets the width: C5 makes it 3.
      // Cells that finish_cell later drops still count.
      row.width = cell.column + 1;
    } else if (stack.size() == 4 && at_cells(stack, 1)) {
      // Only the presence of a formula is noted; text() does not collect its content.
      if (e == element::f) cell.formula = true;
      if (e == element::v) has_value = true;
    }
    stack.push_back(e);
  }

  void end(std::string_view) {
    const element e = stack.back();
    // Popped first, so at_cells and at_rows see the same parent stack as they did in start.
    stack.pop_back();
    if (e == element::c && at_cells(stack)) {
      finish_cell();
    } else if (e == element::row && at_rows(stack)) {
      table->rows.push_back(std::move(row));
    }
  }

  void text(std::string_view s) {
    // <c><v>, and <c><is><t> or <c><is><r><t> (an inline string).
    const bool in_value = stack.size() == 5 && stack[4] == element::v && at_cells(stack, 2);
    // The size test guards stack[4] and the subtraction. For a plain inline string the stack is
    // root, sheetData, row, c, is, t: size 6, so at_cells gets inner = 3.
    const bool in_string = !in_value && stack.size() >= 6 && stack[4] == element::is &&
                           at_cells(stack, stack.size() - 3) && in_string_text(stack, element::is);
    if (!in_value && !in_string) return;
    if (!length.add(s)) {
      error = "cell " + cell_reference(row.index, cell.column) + " is longer than " + cell_limit_text();
      return;
    }
    (in_value ? value : cell.text) += s;
  }

  // Runs when the cell closes, since its value may arrive in several pieces.
  void finish_cell() {
    const std::string reference = cell_reference(row.index, cell.column);
    if (type == "s") {
      // An empty value is no number either, so a type "s" cell without a value is an error.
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
      // With ends = 2, 2, 5, index 2 begins at 2 and has length 3.
      const std::size_t begin = *index == 0 ? 0 : strings->ends[*index - 1];
      cell.text = strings->all.substr(begin, strings->ends[*index] - begin);
      cell.what = sheet_cell::kind::text;
    } else if (type == "inlineStr") {
      // text() has already gathered the string in cell.text; it stays a text cell even when empty.
      cell.what = sheet_cell::kind::text;
    } else {
      // Replaces any inline text found under another type. An unknown type is treated as a number
      // if the cell has a value element.
      cell.text = value;
      // A date (t="d", its ISO 8601 text) is a value, as a number is.
      if (type == "str")
        cell.what = sheet_cell::kind::text;
      else if (type == "d")
        cell.what = sheet_cell::kind::number;
      else if (type == "b")
        cell.what = sheet_cell::kind::boolean;
      else if (type == "e")
        cell.what = sheet_cell::kind::error;
      else if (has_value)
        cell.what = sheet_cell::kind::number;
    }
    // A formula cell without a stored result is kept; a cell with neither value nor formula, such
    // as a merely styled one, is dropped.
    if (cell.what != sheet_cell::kind::empty || cell.formula) row.cells.push_back(std::move(cell));
  }
};

bool load_shared_strings(zip_t* archive, const xlsx_book& book, shared_strings_reader& strings,
                         std::string& error) {
  // A workbook without shared strings is valid; a cell that names one then fails in finish_cell
  // against a count of 0.
  if (book.shared_strings_part.empty()) return true;
  return parse_part(archive, book.shared_strings_part, strings, "the shared strings", error);
}

}  // namespace

bool open_xlsx(std::string_view bytes, xlsx_book& book, std::string& error) {
  book = xlsx_book{};
  book.bytes = bytes;
  zip_archive archive = open_archive(bytes, ZIP_RDONLY, nullptr, error);
  if (!archive) return false;
  part_index parts;
  if (!parts.build(archive.get(), error)) return false;
  // A part by its name as a relationship gives it; one no entry holds is missing under that name.
  const auto entry = [&parts](const std::string& part) { return parts.entry(part).value_or(part); };
  // The workbook is the package's main part, which its relationships name; a package without them
  // is taken to hold it where spreadsheet programs put it.
  std::string workbook_part = "xl/workbook.xml";
  if (const auto package_part = parts.entry(relationships_part(""))) {
    std::string package_xml;
    relationships_reader package;
    if (!read_part(archive.get(), *package_part, package_xml, error) ||
        !parse_xml(package_xml, package, "the package's relationships", error))
      return false;
    // Package targets resolve from the package root, while the targets below resolve from the
    // workbook part.
    if (!package.office_document.empty()) workbook_part = resolve_target("", package.office_document);
  }
  std::string workbook_xml, relationships_xml;
  if (!read_part(archive.get(), entry(workbook_part), workbook_xml, error) ||
      !read_part(archive.get(), entry(relationships_part(workbook_part)), relationships_xml, error)) {
    // The text of the failed read goes inside the new message before error is overwritten.
    error = "not an XLSX workbook (" + error + ")";
    return false;
  }
  workbook_reader workbook;
  relationships_reader relationships;
  if (!parse_xml(workbook_xml, workbook, "the workbook", error) ||
      !parse_xml(relationships_xml, relationships, "the workbook's relationships", error))
    return false;
  // Sheets keep the workbook's order, and both lists grow together, so one index serves for name
  // and part.
  for (const auto& [name, id] : workbook.sheets) {
    const auto target = relationships.targets.find(id);
    if (target == relationships.targets.end()) {
      error = "sheet \"" + name + "\" has no part in the workbook";
      return false;
    }
    book.sheet_names.push_back(name);
    book.sheet_parts.push_back(entry(resolve_target(workbook_part, target->second)));
  }
  if (!relationships.shared_strings.empty())
    book.shared_strings_part = entry(resolve_target(workbook_part, relationships.shared_strings));
  if (book.sheet_names.empty()) {
    error = "the workbook has no sheet";
    return false;
  }
  return true;
}

std::optional<std::size_t> find_xlsx_sheet(const xlsx_book& book, const std::string& name) {
  // An empty name picks the first sheet, which exists because open_xlsx refuses a workbook without
  // sheets. Among equal names the first is found.
  if (name.empty()) return 0;
  const auto& names = book.sheet_names;
  const auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) return std::nullopt;
  return static_cast<std::size_t>(found - names.begin());
}

bool read_xlsx_sheet(const xlsx_book& book, std::size_t index, sheet& table, std::string& error) {
  table = sheet{};
  // at() throws on an index out of range, before the unchecked sheet_parts[index] below is
  // reached.
  table.name = book.sheet_names.at(index);
  zip_archive archive = open_archive(book.bytes, ZIP_RDONLY, nullptr, error);
  if (!archive) return false;
  shared_strings_reader strings;
  if (!load_shared_strings(archive.get(), book, strings, error)) return false;
  sheet_reader reader;
  reader.strings = &strings;
  reader.table = &table;
  // Rows are appended during parsing, so after a failure the table may hold those that came before
  // the error.
  return parse_part(archive.get(), book.sheet_parts[index], reader, "sheet \"" + table.name + "\"", error);
}

}  // namespace zzh
