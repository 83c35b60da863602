// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Workbooks as a package may hold them: sheets in each encoding XML allows a part, parts found as
// the package names them, entries that hold one part twice, cells at and past a cell's length.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/formats/sheet.h"
#include "tests/support/xlsx_parts.h"

namespace zzh::test {
namespace {

std::string encoded(const std::string& utf8, const char* encoding) {
  std::string out, error;
  EXPECT_TRUE(convert_encoding(utf8, "UTF-8", encoding, out, error)) << error;
  return out;
}

std::string cell_reference(std::size_t row, std::size_t column) {
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
}

std::string cells(const sheet& table) {
  std::string text;
  for (const auto& row : table.rows)
    for (const auto& cell : row.cells) text += cell_reference(row.index, cell.column) + "=" + cell.text + "|";
  return text;
}

// The cells the numbering adds: a header after the first row's cell, a number after the second's.
void add_numbers(sheet& table) {
  for (auto& row : table.rows) {
    auto& cell = row.at(1);
    cell.what = sheet_cell::kind::text;
    cell.text = row.index == 0 ? "著者号" : "Z000";
    cell.changed = true;
    row.width = 2;
  }
}

std::string inline_cell(const char* ref, const std::string& text) {
  return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A sheet part in UTF-16 (either byte order, with or without a byte-order mark), ISO-8859-1 or
// US-ASCII gets its number cells, its dimension and its rows' spans in its own encoding, a
// character the encoding lacks as a character reference; every other byte it had stays.
TEST(xlsx_package, a_sheet_is_written_back_in_its_own_encoding) {
  // An element named with ª, which expat takes in a name in these encodings (though not in UTF-8):
  // the writer reads the sheet as the reader does.
  const std::string other = "<\u00AAnote/>";
  const struct {
    const char* declared;
    const char* encoding;
    std::string mark;
    std::string name;
    std::string header;  // 著者号 as the encoding writes it
    std::string other;   // markup before the sheet's data
  } cases[] = {
      {"UTF-16", "UTF-16LE", "\xFF\xFE", "张三", "著者号", other},
      {"UTF-16", "UTF-16BE", "\xFE\xFF", "张三", "著者号", ""},
      {"UTF-16LE", "UTF-16LE", "", "张三", "著者号", ""},
      {"UTF-16BE", "UTF-16BE", "", "张三", "著者号", other},
      {"ISO-8859-1", "ISO-8859-1", "", "Müller", "&#33879;&#32773;&#21495;", other},
      {"iso-8859-1", "ISO-8859-1", "", "Müller", "&#33879;&#32773;&#21495;", ""},
      {"US-ASCII", "US-ASCII", "", "Li", "&#33879;&#32773;&#21495;", ""},
      // A UTF-8 byte-order mark before a declaration of ISO-8859-1: read as ISO-8859-1, as expat reads it.
      {"ISO-8859-1", "ISO-8859-1", "\xEF\xBB\xBF", "Müller", "&#33879;&#32773;&#21495;", ""},
      {"UTF-8", "UTF-8", "\xEF\xBB\xBF", "张三", "著者号", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.declared) + " as " + c.encoding);
    // Before and after numbering: the dimension and the rows' spans widened, a number put into a
    // self-closed row.
    const auto sheet_xml = [&](bool numbered) {
      const auto number = [&](const char* ref, const std::string& text) {
        return numbered ? inline_cell(ref, text) : std::string();
      };
      const std::string spans = numbered ? "\" spans=\"1:2\"" : "\" spans=\"1:1\"";
      return std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\" standalone=\"yes\"?>\n" +
             worksheet_start.substr(worksheet_start.find("<worksheet")) + c.other +
             "<dimension ref=\"A1:" + (numbered ? "B3" : "A3") + "\"/><sheetData><row r=\"1" + spans +
             "><c r=\"A1\" t=\"s\"><v>0</v></c>" + number("B1", c.header) + "</row><row r=\"2\">" +
             inline_cell("A2", c.name) + number("B2", "Z000") + "</row><row r=\"3" + spans +
             (numbered ? ">" + number("B3", "Z000") + "</row>" : "/>") + "</sheetData></worksheet>";
    };
    auto parts = workbook_parts("", "<si><t>著者</t></si>");
    parts["xl/worksheets/sheet1.xml"] = c.mark + encoded(sheet_xml(false), c.encoding);
    const std::string bytes = zip_of(parts);
    xlsx_book book;
    sheet table;
    std::string error, written;
    ASSERT_TRUE(open_xlsx(bytes, book, error)) << error;
    ASSERT_TRUE(read_xlsx_sheet(book, 0, table, error)) << error;
    EXPECT_EQ(cells(table), "A1=著者|A2=" + c.name + "|");
    add_numbers(table);
    ASSERT_TRUE(write_xlsx_sheet(book, 0, table, written, error)) << error;
    auto want = parts;
    want["xl/worksheets/sheet1.xml"] = c.mark + encoded(sheet_xml(true), c.encoding);
    EXPECT_EQ(parts_of(written), want);
    xlsx_book again;
    sheet reread;
    ASSERT_TRUE(open_xlsx(written, again, error)) << error;
    ASSERT_TRUE(read_xlsx_sheet(again, 0, reread, error)) << error;
    EXPECT_EQ(cells(reread), "A1=著者|B1=著者号|A2=" + c.name + "|B2=Z000|B3=Z000|");
  }
}

// Parts named as a package names them: the workbook wherever the package's relationships put it,
// a target in another case, with "..", or with percent-encoding. Each is read, and written into
// the entry that holds the sheet.
TEST(xlsx_package, parts_are_found_as_the_package_names_them) {
  const std::string sheet_data = "<sheetData><row r=\"1\">" + inline_cell("A1", "著者") +
                                 "</row><row r=\"2\">" + inline_cell("A2", "张三") + "</row></sheetData>";
  const auto rels = [](const std::string& type, const std::string& target) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)" +
           type + "\" Target=\"" + target + "\"/></Relationships>";
  };
  struct case_t {
    const char* what;
    std::vector<std::pair<std::string, std::string>> moves;  // an entry's name, its new name
    std::vector<std::pair<std::string, std::string>> set;    // parts given anew
    std::string sheet_entry;
  };
  const case_t cases[] = {
      {"the workbook elsewhere",
       {{"xl/workbook.xml", "book/main.xml"},
        {"xl/_rels/workbook.xml.rels", "book/_rels/main.xml.rels"},
        {"xl/worksheets/sheet1.xml", "book/sheets/first.xml"}},
       {{"_rels/.rels", rels("officeDocument", "/book/main.xml")},
        {"book/_rels/main.xml.rels", rels("worksheet", "sheets/first.xml")}},
       "book/sheets/first.xml"},
      {"names in another case",
       {{"xl/workbook.xml", "XL/Workbook.xml"}, {"xl/worksheets/sheet1.xml", "xl/Worksheets/Sheet1.XML"}},
       {{"_rels/.rels", rels("officeDocument", "xl/WORKBOOK.xml")}},
       "xl/Worksheets/Sheet1.XML"},
      {"a target with ..",
       {{"xl/worksheets/sheet1.xml", "sheets/sheet1.xml"}},
       {{"xl/_rels/workbook.xml.rels", rels("worksheet", "../sheets/./sheet1.xml")}},
       "sheets/sheet1.xml"},
      {"a percent-encoded target",
       {{"xl/worksheets/sheet1.xml", "xl/worksheets/书目 1.xml"}},
       {{"xl/_rels/workbook.xml.rels", rels("worksheet", "worksheets/%E4%B9%A6%E7%9B%AE%201.xml")}},
       "xl/worksheets/书目 1.xml"},
      {"the package's relationships in another case",
       {{"_rels/.rels", "_RELS/.RELS"},
        {"xl/workbook.xml", "xl/book.xml"},
        {"xl/_rels/workbook.xml.rels", "xl/_rels/book.xml.rels"}},
       {{"_RELS/.RELS", rels("officeDocument", "xl/book.xml")}},
       "xl/worksheets/sheet1.xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto parts = workbook_parts(sheet_data, "");
    for (const auto& [from, to] : c.moves) {
      parts[to] = parts[from];
      parts.erase(from);
    }
    for (const auto& [name, text] : c.set) parts[name] = text;
    const std::string bytes = zip_of(parts);
    xlsx_book book;
    sheet table;
    std::string error, written;
    ASSERT_TRUE(open_xlsx(bytes, book, error)) << error;
    EXPECT_EQ(book.sheet_parts.at(0), c.sheet_entry);
    ASSERT_TRUE(read_xlsx_sheet(book, 0, table, error)) << error;
    EXPECT_EQ(cells(table), "A1=著者|A2=张三|");
    add_numbers(table);
    ASSERT_TRUE(write_xlsx_sheet(book, 0, table, written, error)) << error;
    auto after = parts_of(written);
    ASSERT_EQ(after.size(), parts.size());
    EXPECT_NE(after.at(c.sheet_entry).find(inline_cell("B2", "Z000")), std::string::npos);
    after.erase(c.sheet_entry);
    parts.erase(c.sheet_entry);
    EXPECT_EQ(after, parts);
  }
}

// Two entries of one part are refused, whether one name twice (libzip would read the first, other
// readers the last) or two names a package takes for one.
TEST(xlsx_package, two_entries_of_one_part_are_refused) {
  const std::string sheet_data =
      "<sheetData><row r=\"1\">" + inline_cell("A1", "著者") + "</row></sheetData>";
  auto parts = workbook_parts(sheet_data, "");
  parts["xl/worksheets/sheet1.xmL"] = parts["xl/worksheets/sheet1.xml"];
  // The same name twice: a second entry renamed in the archive's bytes, in its local header and in
  // the central directory.
  auto twice = parts;
  twice["xl/worksheets/sheet1.xmZ"] = twice["xl/worksheets/sheet1.xml"];
  twice.erase("xl/worksheets/sheet1.xmL");
  std::string same_name = zip_of(twice);
  for (auto at = same_name.find("sheet1.xmZ"); at != std::string::npos; at = same_name.find("sheet1.xmZ", at))
    same_name[at + 9] = 'l';
  const struct {
    const char* what;
    std::string bytes;
    std::string error;
  } cases[] = {
      {"one name twice", same_name, "the workbook holds two entries named xl/worksheets/sheet1.xml"},
      {"names of one part", zip_of(parts),
       "the workbook holds entries xl/worksheets/sheet1.xmL and xl/worksheets/sheet1.xml, which name one "
       "part"},
      {"an encoded name of one part",
       zip_of({{"xl/worksheets/sheet%31.xml", "x"}, {"xl/worksheets/sheet1.xml", "y"}}),
       "the workbook holds entries xl/worksheets/sheet%31.xml and xl/worksheets/sheet1.xml, which name one "
       "part"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xlsx_book book;
    std::string error;
    EXPECT_FALSE(open_xlsx(c.bytes, book, error));
    EXPECT_EQ(error, c.error);
  }
}

// A cell holds at most xlsx_cell_limit characters (UTF-16 code units, so a character past U+FFFF
// counts two): a shared string, an inline string or a value past it is refused as it is read.
TEST(xlsx_package, a_string_or_cell_past_a_cells_length_is_refused) {
  const auto repeated = [](const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
  };
  const std::string full = repeated("张三李四", xlsx_cell_limit / 4);
  const std::string past = full + "x";
  const std::string wide = repeated("\U00020000", xlsx_cell_limit / 2 + 1);
  const std::string strings_cell = R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData>)";
  const auto in_cell = [](const std::string& cell) {
    return "<sheetData><row r=\"1\">" + cell + "</row></sheetData>";
  };
  const struct {
    const char* what;
    std::string sheet_data, strings;
    std::string error;  // empty: read
  } cases[] = {
      {"a shared string of the most", strings_cell, "<si><t>" + full + "</t></si>", ""},
      {"a shared string past it", strings_cell, "<si><t>" + past + "</t></si>",
       "the shared strings: shared string 0 is longer than 1048576 characters, far more than a spreadsheet's "
       "cell holds"},
      {"a shared string in runs past it", strings_cell,
       "<si><t>x</t></si><si><r><t>" + full + "</t></r><r><t>x</t></r></si>",
       "the shared strings: shared string 1 is longer than 1048576 characters, far more than a spreadsheet's "
       "cell holds"},
      {"characters past U+FFFF", strings_cell, "<si><t>" + wide + "</t></si>",
       "the shared strings: shared string 0 is longer than 1048576 characters, far more than a spreadsheet's "
       "cell holds"},
      {"an inline string of the most", in_cell(inline_cell("A1", full)), "", ""},
      {"an inline string past it", in_cell(inline_cell("A1", past)), "",
       "sheet \"书目\": cell A1 is longer than 1048576 characters, far more than a spreadsheet's cell holds"},
      {"a value past it", in_cell("<c r=\"A1\" t=\"str\"><f>1</f><v>" + past + "</v></c>"), "",
       "sheet \"书目\": cell A1 is longer than 1048576 characters, far more than a spreadsheet's cell holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    xlsx_book book;
    sheet table;
    std::string error;
    const std::string bytes = zip_of(workbook_parts(c.sheet_data, c.strings));
    ASSERT_TRUE(open_xlsx(bytes, book, error)) << error;
    EXPECT_EQ(read_xlsx_sheet(book, 0, table, error), c.error.empty());
    if (c.error.empty())
      EXPECT_EQ(table.rows.at(0).cells.at(0).text, full);
    else
      EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace zzh::test
