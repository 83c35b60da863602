// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include <xlsxwriter.h>
#include <zip.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <pugixml.hpp>

#include "records/sheet.h"
#include "records/xml_name.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// A workbook part larger than this is refused: a sheet of a library's acquisitions is a few MB,
// and a small archive must not unpack into all the memory there is.
constexpr zip_uint64_t part_limit = 1u << 30;

// Lets a unique_ptr own the archive. zip_discard closes it without writing anything back and also
// frees the source it was opened from.
struct zip_closer {
  void operator()(zip_t* za) const { zip_discard(za); }
};

// Reads one archive member whole into out. The size from the archive's directory is checked
// against part_limit before any memory is reserved, and a member that yields fewer bytes than that
// size is a failure. A missing member also gives false, which read_xlsx takes as an error only for
// the parts it cannot do without.
bool read_part(zip_t* za, const std::string& name, std::string& out) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(za, name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
      stat.size > part_limit)
    return false;
  zip_file_t* file = zip_fopen(za, name.c_str(), 0);
  if (!file) return false;
  out.assign(static_cast<std::size_t>(stat.size), '\0');
  const zip_int64_t read = zip_fread(file, out.data(), stat.size);
  zip_fclose(file);
  return read == static_cast<zip_int64_t>(stat.size);
}

// Gives the first child element of that local name, whatever its prefix, or a null node. A null
// node has no children and empty text, so calls can be chained without checking each step.
pugi::xml_node child_named(pugi::xml_node node, std::string_view name) {
  for (auto child : node.children())
    if (child.type() == pugi::node_element && local_name(child.name()) == name) return child;
  return {};
}

// The text of a shared or inline string: its <t>, or the <t> of each rich-text run (phonetic
// guides <rPh> are not part of the value).
std::string string_item_text(pugi::xml_node item) {
  // The runs are joined in document order: <r><t>Ab</t></r><r><t>c</t></r> gives "Abc".
  std::string text;
  for (auto child : item.children()) {
    const auto name = local_name(child.name());
    if (name == "t") text += child.text().get();
    if (name == "r") text += child_named(child, "t").text().get();
  }
  return text;
}

// "BC12" -> column 54 (0-based) and row 11; false when the reference is malformed.
bool cell_position(std::string_view ref, std::size_t& row_index, std::size_t& col) {
  std::size_t i = 0, column_number = 0, row_number = 0;
  // Letters are digits from 1 to 26, with no zero: B is 2 and C is 3, so "BC" is 2 * 26 + 3 = 55,
  // and 54 once counted from 0.
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z')
    column_number = column_number * 26 + static_cast<std::size_t>(ref[i++] - 'A' + 1);
  const std::size_t digits = i;
  while (i < ref.size() && ref[i] >= '0' && ref[i] <= '9')
    row_number = row_number * 10 + static_cast<std::size_t>(ref[i++] - '0');
  // Both parts must be there and use up the whole reference, so "B", "12", "A0" and "A1:B2" are
  // refused. The limits are those of an XLSX sheet, whose last cell is XFD1048576. The output
  // arguments are not touched on failure.
  if (column_number == 0 || row_number == 0 || digits == i || i != ref.size() || column_number > 16384 || row_number > 1048576)
    return false;
  row_index = row_number - 1;
  col = column_number - 1;
  return true;
}

// Turns a relationship's target into an archive member name. Targets are relative to xl/, the
// folder of workbook.xml, so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml"; one that
// starts at the package root only loses its slash, as member names have none.
std::string part_path(std::string_view target) {
  if (target.starts_with("/")) return std::string(target.substr(1));
  return "xl/" + std::string(target);
}

}  // namespace

// Reads the parts that cells refer to first (relationships, shared strings, styles), then each
// sheet in the workbook's order, resolving every cell against them. After a false result, sheets
// may still hold those read before the failing one, so its content counts only when the result is
// true.
bool read_xlsx(std::string_view bytes, std::vector<sheet>& sheets, std::string& error_text) {
  sheets.clear();
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads straight from bytes, which must stay
  // valid until the archive is closed.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  std::unique_ptr<zip_t, zip_closer> zip(source ? zip_open_from_source(source, ZIP_RDONLY, &error)
                                                      : nullptr);
  if (!zip) {
    // Only a successful open takes over the source; after a failed one it is still ours to free.
    if (source) zip_source_free(source);
    // The message belongs to the error object, so it is copied before zip_error_fini releases it.
    error_text = std::string("not an XLSX file (") + zip_error_strerror(&error) + ")";
    zip_error_fini(&error);
    return false;
  }
  zip_error_fini(&error);
  std::string workbook, rels, strings, styles;
  if (!read_part(zip.get(), "xl/workbook.xml", workbook) ||
      !read_part(zip.get(), "xl/_rels/workbook.xml.rels", rels)) {
    error_text = "not an XLSX file (no xl/workbook.xml)";
    return false;
  }
  pugi::xml_document wb, rel, sst, style;
  if (!wb.load_string(workbook.c_str()) || !rel.load_string(rels.c_str())) {
    error_text = "the workbook's XML is not well-formed";
    return false;
  }
  // Relationship id to target: a sheet's entry in the workbook names its part only through such an
  // id.
  std::map<std::string, std::string> targets;
  for (auto r : rel.document_element().children())
    targets[r.attribute("Id").value()] = r.attribute("Target").value();
  // Cells name shared strings by position, so an empty <si> still takes a slot. A workbook without
  // this part is accepted and leaves the list empty.
  std::vector<std::string> shared;
  if (read_part(zip.get(), "xl/sharedStrings.xml", strings) && sst.load_string(strings.c_str()))
    for (auto si : sst.document_element().children())
      if (local_name(si.name()) == "si") shared.push_back(string_item_text(si));
  // The number format of each cell style (cellXfs), so numbers such as dates stay what they show.
  std::map<int, std::string> codes;
  // Indexed by a cell's s attribute; the value is the format id that codes is then searched for.
  std::vector<int> xf_formats;
  if (read_part(zip.get(), "xl/styles.xml", styles) && style.load_string(styles.c_str())) {
    const auto root = style.document_element();
    for (auto fmt : child_named(root, "numFmts").children())
      codes[fmt.attribute("numFmtId").as_int()] = fmt.attribute("formatCode").value();
    for (auto xf : child_named(root, "cellXfs").children())
      xf_formats.push_back(xf.attribute("numFmtId").as_int());
  }

  for (auto entry : child_named(wb.document_element(), "sheets").children()) {
    sheet sheet;
    sheet.name = entry.attribute("name").value();
    std::string id;
    // The relationship id is the attribute usually written r:id. It is matched by local name
    // because the prefix may differ, and the colon is required so that a plain id attribute is not
    // taken for it.
    for (auto attr : entry.attributes())
      if (local_name(attr.name()) == "id" &&
          std::string_view(attr.name()).find(':') != std::string_view::npos)
        id = attr.value();
    std::string xml;
    pugi::xml_document doc;
    // An id without a relationship gets an empty target, hence the path "xl/", and ends in the
    // error below.
    if (!read_part(zip.get(), part_path(targets[id]), xml) ||
        !doc.load_string(xml.c_str())) {
      error_text = "sheet \"" + sheet.name + "\" cannot be read";
      return false;
    }
    for (auto row : child_named(doc.document_element(), "sheetData").children()) {
      if (local_name(row.name()) != "row") continue;
      // Row numbers count from 1 in the file and from 0 here. A row without one goes after the
      // last row stored so far.
      std::size_t row_index =
          row.attribute("r") ? row.attribute("r").as_ullong() - 1 : sheet.rows.size();
      // Also catches r="0" and an r that is no number: 0 - 1 wraps round to the largest unsigned
      // value.
      if (row_index >= 1048576) continue;
      std::size_t next_col = 0;
      for (auto c : row.children()) {
        if (local_name(c.name()) != "c") continue;
        // A cell without a reference follows the one before it: after C1 comes column 3, which is
        // D. With a reference, the cell's own row and column decide.
        std::size_t row_number = row_index, col = next_col;
        if (c.attribute("r") && !cell_position(c.attribute("r").value(), row_number, col)) {
          error_text = "sheet \"" + sheet.name + "\": bad cell reference " + c.attribute("r").value();
          return false;
        }
        // Set before empty cells are skipped below, since they take up a column too.
        next_col = col + 1;
        sheet_cell cell;
        const std::string_view type = c.attribute("t").value();
        const auto value_node = child_named(c, "v");
        const std::string value = value_node.text().get();
        cell.formula = child_named(c, "f").text().get();
        if (type == "s") {
          // An index past the end of the list gives an empty text, not an error.
          const std::size_t index = static_cast<std::size_t>(std::strtoull(value.c_str(), nullptr, 10));
          cell.what = sheet_cell::kind::text;
          cell.text = index < shared.size() ? shared[index] : std::string();
        } else if (type == "inlineStr") {
          cell.what = sheet_cell::kind::text;
          cell.text = string_item_text(child_named(c, "is"));
        } else if (type == "str" || type == "d") {
          cell.what = sheet_cell::kind::text;
          cell.text = value;
        } else if (type == "b") {
          cell.what = sheet_cell::kind::boolean;
          cell.text = value;
        } else if (type == "e") {
          cell.what = sheet_cell::kind::error;
          cell.text = value;
        } else if (value_node) {
          cell.what = sheet_cell::kind::number;
          cell.text = value;
        }
        // A missing s reads as 0, the first cell style.
        const auto style_index = c.attribute("s").as_ullong();
        if (style_index < xf_formats.size()) {
          cell.number_format_id = xf_formats[style_index];
          // Only formats listed in numFmts have a code; for a built-in one the cell carries just
          // the id, which write_xlsx passes on.
          const auto it = codes.find(cell.number_format_id);
          if (it != codes.end()) cell.number_format = it->second;
        }
        // Cells without value, formula or number format are dropped before they can lengthen the
        // rows. A blank cell with a number format is kept.
        if (cell.what == sheet_cell::kind::empty && cell.formula.empty() &&
            cell.number_format_id == 0)
          continue;
        // Rows and cells grow only as far as needed, with default cells in the gaps: C5 alone
        // gives five rows, the fifth with three cells. The reference to the row is taken after the
        // resize, which may move the rows. If a position occurs twice, the later cell wins.
        if (sheet.rows.size() <= row_number) sheet.rows.resize(row_number + 1);
        auto& cells = sheet.rows[row_number];
        if (cells.size() <= col) cells.resize(col + 1);
        cells[col] = std::move(cell);
      }
    }
    sheets.push_back(std::move(sheet));
  }
  if (sheets.empty()) {
    error_text = "the workbook has no sheet";
    return false;
  }
  return true;
}

// Builds the workbook in libxlsxwriter and saves it with workbook_close. That call also frees
// book, with its worksheets and formats, so every path after a successful workbook_new must end in
// it exactly once.
bool write_xlsx(const std::filesystem::path& path, const std::vector<sheet>& sheets, std::string& error_text) {
  lxw_workbook* book = workbook_new(path.c_str());
  if (!book) {
    error_text = "cannot create " + utf8_of_path(path);
    return false;
  }
  std::map<std::pair<int, std::string>, lxw_format*> formats;
  const auto format_of = [&](const sheet_cell& cell) -> lxw_format* {
    if (cell.number_format.empty() && cell.number_format_id == 0) return nullptr;
    // One format object serves all cells with the same id and code. A new map entry starts as
    // null, which is what triggers its creation; the workbook owns the object, so the map frees
    // nothing.
    auto& format = formats[{cell.number_format_id, cell.number_format}];
    if (!format) {
      format = workbook_add_format(book);
      // The code takes precedence, and the id is used only when there is none, as for built-in
      // formats.
      if (!cell.number_format.empty())
        format_set_num_format(format, cell.number_format.c_str());
      else
        format_set_num_format_index(format, static_cast<uint8_t>(cell.number_format_id));
    }
    return format;
  };
  for (const auto& sheet : sheets) {
    // A null name lets the library choose one such as "Sheet1". It returns null for a name it does
    // not accept, for example one already used or too long.
    lxw_worksheet* worksheet =
        workbook_add_worksheet(book, sheet.name.empty() ? nullptr : sheet.name.c_str());
    if (!worksheet) {
      error_text = "sheet \"" + sheet.name + "\" cannot be written";
      workbook_close(book);
      return false;
    }
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
      for (std::size_t c = 0; c < sheet.rows[r].size(); ++c) {
        const sheet_cell& cell = sheet.rows[r][c];
        const auto row_number = static_cast<lxw_row_t>(r);
        const auto column_number = static_cast<lxw_col_t>(c);
        lxw_format* format = format_of(cell);
        const double ld_value = std::strtod(cell.text.c_str(), nullptr);
        // Formula cells also have a kind, that of their stored result, so they are handled before
        // the switch and skip it; otherwise the plain value would replace the formula.
        if (!cell.formula.empty()) {
          // The reader keeps formulas as <f> holds them, without the leading "=".
          const std::string formula = "=" + cell.formula;
          if (cell.what == sheet_cell::kind::text)
            worksheet_write_formula_str(worksheet, row_number, column_number, formula.c_str(), format,
                                        cell.text.c_str());
          else
            worksheet_write_formula_num(worksheet, row_number, column_number, formula.c_str(), format, ld_value);
          continue;
        }
        switch (cell.what) {
          case sheet_cell::kind::text:
            worksheet_write_string(worksheet, row_number, column_number, cell.text.c_str(), format);
            break;
          case sheet_cell::kind::number:
            worksheet_write_number(worksheet, row_number, column_number, ld_value, format);
            break;
          case sheet_cell::kind::boolean:
            worksheet_write_boolean(worksheet, row_number, column_number, cell.text == "1", format);
            break;
          case sheet_cell::kind::error:
            // libxlsxwriter writes no error values; the formula that gives the same error does.
            worksheet_write_formula_str(worksheet, row_number, column_number, ("=" + cell.text).c_str(), format,
                                        cell.text.c_str());
            break;
          case sheet_cell::kind::empty:
            // Cells that only fill a gap have no format and are left out of the file.
            if (format) worksheet_write_blank(worksheet, row_number, column_number, format);
            break;
        }
      }
    }
  }
  // The file is put together and written only here, so a full disk or an unwritable path shows up
  // in this result.
  const lxw_error result = workbook_close(book);
  if (result != LXW_NO_ERROR) {
    error_text = std::string("cannot write ") + utf8_of_path(path) + ": " + lxw_strerror(result);
    return false;
  }
  return true;
}

}  // namespace zzh
