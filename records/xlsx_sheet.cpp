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

struct zip_closer {
  void operator()(zip_t* za) const { zip_discard(za); }
};

bool read_part(zip_t* za, const std::string& as_name, std::string& ls_out) {
  zip_stat_t lo_stat;
  zip_stat_init(&lo_stat);
  if (zip_stat(za, as_name.c_str(), 0, &lo_stat) != 0 || !(lo_stat.valid & ZIP_STAT_SIZE) ||
      lo_stat.size > part_limit)
    return false;
  zip_file_t* lp_file = zip_fopen(za, as_name.c_str(), 0);
  if (!lp_file) return false;
  ls_out.assign(static_cast<std::size_t>(lo_stat.size), '\0');
  const zip_int64_t li_read = zip_fread(lp_file, ls_out.data(), lo_stat.size);
  zip_fclose(lp_file);
  return li_read == static_cast<zip_int64_t>(lo_stat.size);
}

pugi::xml_node child_named(pugi::xml_node node, std::string_view as_name) {
  for (auto lo_child : node.children())
    if (lo_child.type() == pugi::node_element && local_name(lo_child.name()) == as_name) return lo_child;
  return {};
}

// The text of a shared or inline string: its <t>, or the <t> of each rich-text run (phonetic
// guides <rPh> are not part of the value).
std::string string_item_text(pugi::xml_node item) {
  std::string ls_text;
  for (auto lo_child : item.children()) {
    const auto ls_name = local_name(lo_child.name());
    if (ls_name == "t") ls_text += lo_child.text().get();
    if (ls_name == "r") ls_text += child_named(lo_child, "t").text().get();
  }
  return ls_text;
}

// "BC12" -> column 54 (0-based) and row 11; false when the reference is malformed.
bool cell_position(std::string_view as_ref, std::size_t& li_row, std::size_t& li_col) {
  std::size_t i = 0, li_c = 0, li_r = 0;
  while (i < as_ref.size() && as_ref[i] >= 'A' && as_ref[i] <= 'Z')
    li_c = li_c * 26 + static_cast<std::size_t>(as_ref[i++] - 'A' + 1);
  const std::size_t li_digits = i;
  while (i < as_ref.size() && as_ref[i] >= '0' && as_ref[i] <= '9')
    li_r = li_r * 10 + static_cast<std::size_t>(as_ref[i++] - '0');
  if (li_c == 0 || li_r == 0 || li_digits == i || i != as_ref.size() || li_c > 16384 || li_r > 1048576)
    return false;
  li_row = li_r - 1;
  li_col = li_c - 1;
  return true;
}

std::string part_path(std::string_view as_target) {
  if (as_target.starts_with("/")) return std::string(as_target.substr(1));
  return "xl/" + std::string(as_target);
}

}  // namespace

bool read_xlsx(std::string_view as_bytes, std::vector<sheet>& sheets, std::string& ls_error) {
  sheets.clear();
  zip_error_t lo_error;
  zip_error_init(&lo_error);
  zip_source_t* lp_source = zip_source_buffer_create(as_bytes.data(), as_bytes.size(), 0, &lo_error);
  std::unique_ptr<zip_t, zip_closer> lo_zip(lp_source ? zip_open_from_source(lp_source, ZIP_RDONLY, &lo_error)
                                                      : nullptr);
  if (!lo_zip) {
    if (lp_source) zip_source_free(lp_source);
    ls_error = std::string("not an XLSX file (") + zip_error_strerror(&lo_error) + ")";
    zip_error_fini(&lo_error);
    return false;
  }
  zip_error_fini(&lo_error);
  std::string ls_workbook, ls_rels, ls_strings, ls_styles;
  if (!read_part(lo_zip.get(), "xl/workbook.xml", ls_workbook) ||
      !read_part(lo_zip.get(), "xl/_rels/workbook.xml.rels", ls_rels)) {
    ls_error = "not an XLSX file (no xl/workbook.xml)";
    return false;
  }
  pugi::xml_document lo_wb, lo_rel, lo_sst, lo_style;
  if (!lo_wb.load_string(ls_workbook.c_str()) || !lo_rel.load_string(ls_rels.c_str())) {
    ls_error = "the workbook's XML is not well-formed";
    return false;
  }
  std::map<std::string, std::string> lo_targets;
  for (auto lo_r : lo_rel.document_element().children())
    lo_targets[lo_r.attribute("Id").value()] = lo_r.attribute("Target").value();
  std::vector<std::string> lo_shared;
  if (read_part(lo_zip.get(), "xl/sharedStrings.xml", ls_strings) && lo_sst.load_string(ls_strings.c_str()))
    for (auto lo_si : lo_sst.document_element().children())
      if (local_name(lo_si.name()) == "si") lo_shared.push_back(string_item_text(lo_si));
  // The number format of each cell style (cellXfs), so numbers such as dates stay what they show.
  std::map<int, std::string> lo_codes;
  std::vector<int> lo_xf_formats;
  if (read_part(lo_zip.get(), "xl/styles.xml", ls_styles) && lo_style.load_string(ls_styles.c_str())) {
    const auto lo_root = lo_style.document_element();
    for (auto lo_fmt : child_named(lo_root, "numFmts").children())
      lo_codes[lo_fmt.attribute("numFmtId").as_int()] = lo_fmt.attribute("formatCode").value();
    for (auto lo_xf : child_named(lo_root, "cellXfs").children())
      lo_xf_formats.push_back(lo_xf.attribute("numFmtId").as_int());
  }

  for (auto lo_entry : child_named(lo_wb.document_element(), "sheets").children()) {
    sheet lo_sheet;
    lo_sheet.name = lo_entry.attribute("name").value();
    std::string ls_id;
    for (auto lo_attr : lo_entry.attributes())
      if (local_name(lo_attr.name()) == "id" &&
          std::string_view(lo_attr.name()).find(':') != std::string_view::npos)
        ls_id = lo_attr.value();
    std::string ls_xml;
    pugi::xml_document lo_doc;
    if (!read_part(lo_zip.get(), part_path(lo_targets[ls_id]), ls_xml) ||
        !lo_doc.load_string(ls_xml.c_str())) {
      ls_error = "sheet \"" + lo_sheet.name + "\" cannot be read";
      return false;
    }
    for (auto lo_row : child_named(lo_doc.document_element(), "sheetData").children()) {
      if (local_name(lo_row.name()) != "row") continue;
      std::size_t li_row =
          lo_row.attribute("r") ? lo_row.attribute("r").as_ullong() - 1 : lo_sheet.rows.size();
      if (li_row >= 1048576) continue;
      std::size_t li_next_col = 0;
      for (auto lo_c : lo_row.children()) {
        if (local_name(lo_c.name()) != "c") continue;
        std::size_t li_r = li_row, li_col = li_next_col;
        if (lo_c.attribute("r") && !cell_position(lo_c.attribute("r").value(), li_r, li_col)) {
          ls_error = "sheet \"" + lo_sheet.name + "\": bad cell reference " + lo_c.attribute("r").value();
          return false;
        }
        li_next_col = li_col + 1;
        sheet_cell lo_cell;
        const std::string_view ls_type = lo_c.attribute("t").value();
        const auto lo_v = child_named(lo_c, "v");
        const std::string ls_v = lo_v.text().get();
        lo_cell.formula = child_named(lo_c, "f").text().get();
        if (ls_type == "s") {
          const std::size_t li_index = static_cast<std::size_t>(std::strtoull(ls_v.c_str(), nullptr, 10));
          lo_cell.what = sheet_cell::kind::text;
          lo_cell.text = li_index < lo_shared.size() ? lo_shared[li_index] : std::string();
        } else if (ls_type == "inlineStr") {
          lo_cell.what = sheet_cell::kind::text;
          lo_cell.text = string_item_text(child_named(lo_c, "is"));
        } else if (ls_type == "str" || ls_type == "d") {
          lo_cell.what = sheet_cell::kind::text;
          lo_cell.text = ls_v;
        } else if (ls_type == "b") {
          lo_cell.what = sheet_cell::kind::boolean;
          lo_cell.text = ls_v;
        } else if (ls_type == "e") {
          lo_cell.what = sheet_cell::kind::error;
          lo_cell.text = ls_v;
        } else if (lo_v) {
          lo_cell.what = sheet_cell::kind::number;
          lo_cell.text = ls_v;
        }
        const auto li_style = lo_c.attribute("s").as_ullong();
        if (li_style < lo_xf_formats.size()) {
          lo_cell.number_format_id = lo_xf_formats[li_style];
          const auto it = lo_codes.find(lo_cell.number_format_id);
          if (it != lo_codes.end()) lo_cell.number_format = it->second;
        }
        if (lo_cell.what == sheet_cell::kind::empty && lo_cell.formula.empty() &&
            lo_cell.number_format_id == 0)
          continue;
        if (lo_sheet.rows.size() <= li_r) lo_sheet.rows.resize(li_r + 1);
        auto& lo_cells = lo_sheet.rows[li_r];
        if (lo_cells.size() <= li_col) lo_cells.resize(li_col + 1);
        lo_cells[li_col] = std::move(lo_cell);
      }
    }
    sheets.push_back(std::move(lo_sheet));
  }
  if (sheets.empty()) {
    ls_error = "the workbook has no sheet";
    return false;
  }
  return true;
}

bool write_xlsx(const std::filesystem::path& path, const std::vector<sheet>& sheets, std::string& ls_error) {
  lxw_workbook* lp_book = workbook_new(path.c_str());
  if (!lp_book) {
    ls_error = "cannot create " + utf8_of_path(path);
    return false;
  }
  std::map<std::pair<int, std::string>, lxw_format*> lo_formats;
  const auto format_of = [&](const sheet_cell& cell) -> lxw_format* {
    if (cell.number_format.empty() && cell.number_format_id == 0) return nullptr;
    auto& lp_format = lo_formats[{cell.number_format_id, cell.number_format}];
    if (!lp_format) {
      lp_format = workbook_add_format(lp_book);
      if (!cell.number_format.empty())
        format_set_num_format(lp_format, cell.number_format.c_str());
      else
        format_set_num_format_index(lp_format, static_cast<uint8_t>(cell.number_format_id));
    }
    return lp_format;
  };
  for (const auto& lo_sheet : sheets) {
    lxw_worksheet* lp_sheet =
        workbook_add_worksheet(lp_book, lo_sheet.name.empty() ? nullptr : lo_sheet.name.c_str());
    if (!lp_sheet) {
      ls_error = "sheet \"" + lo_sheet.name + "\" cannot be written";
      workbook_close(lp_book);
      return false;
    }
    for (std::size_t r = 0; r < lo_sheet.rows.size(); ++r) {
      for (std::size_t c = 0; c < lo_sheet.rows[r].size(); ++c) {
        const sheet_cell& lo_cell = lo_sheet.rows[r][c];
        const auto li_r = static_cast<lxw_row_t>(r);
        const auto li_c = static_cast<lxw_col_t>(c);
        lxw_format* lp_format = format_of(lo_cell);
        const double ld_value = std::strtod(lo_cell.text.c_str(), nullptr);
        if (!lo_cell.formula.empty()) {
          const std::string ls_formula = "=" + lo_cell.formula;
          if (lo_cell.what == sheet_cell::kind::text)
            worksheet_write_formula_str(lp_sheet, li_r, li_c, ls_formula.c_str(), lp_format,
                                        lo_cell.text.c_str());
          else
            worksheet_write_formula_num(lp_sheet, li_r, li_c, ls_formula.c_str(), lp_format, ld_value);
          continue;
        }
        switch (lo_cell.what) {
          case sheet_cell::kind::text:
            worksheet_write_string(lp_sheet, li_r, li_c, lo_cell.text.c_str(), lp_format);
            break;
          case sheet_cell::kind::number:
            worksheet_write_number(lp_sheet, li_r, li_c, ld_value, lp_format);
            break;
          case sheet_cell::kind::boolean:
            worksheet_write_boolean(lp_sheet, li_r, li_c, lo_cell.text == "1", lp_format);
            break;
          case sheet_cell::kind::error:
            // libxlsxwriter writes no error values; the formula that gives the same error does.
            worksheet_write_formula_str(lp_sheet, li_r, li_c, ("=" + lo_cell.text).c_str(), lp_format,
                                        lo_cell.text.c_str());
            break;
          case sheet_cell::kind::empty:
            if (lp_format) worksheet_write_blank(lp_sheet, li_r, li_c, lp_format);
            break;
        }
      }
    }
  }
  const lxw_error lo_result = workbook_close(lp_book);
  if (lo_result != LXW_NO_ERROR) {
    ls_error = std::string("cannot write ") + utf8_of_path(path) + ": " + lxw_strerror(lo_result);
    return false;
  }
  return true;
}

}  // namespace zzh
