// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// XLSX workbooks for the sheet tests and the XLSX fuzzer, zipped with libzip from their parts' XML,
// so that a fixture holds exactly the markup a test needs (shared formulas, defined names, merged
// cells) and never passes through the code under test; and the parts of a workbook read back.
#pragma once

#include <zip.h>

#include <map>
#include <string>
#include <string_view>

namespace zzh::test {

using xlsx_parts = std::map<std::string, std::string>;

/// The zip of parts, each deflated under its name (or stored, for a fuzzer's speed); empty when
/// libzip fails.
inline std::string zip_of(const xlsx_parts& parts, bool deflated = true) {
  zip_error_t error;
  zip_error_init(&error);
  std::string bytes;
  // An empty buffer source grows in memory as libzip writes to it, so no temporary file is needed.
  // ZIP_TRUNCATE makes the open ignore its lack of a zip structure instead of rejecting it.
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_TRUNCATE, &error) : nullptr;
  if (!archive) {
    // A failed open leaves the source with the caller. After a successful one the archive owns it,
    // so this free belongs to the failure path alone.
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return bytes;
  }
  // zip_close drops the archive's reference to the source. This extra one keeps the written bytes
  // alive for reading back below, and the zip_source_free at the end releases it.
  zip_source_keep(source);
  bool ok = true;
  // The map hands out names in byte order, so "[Content_Types].xml" goes in before "_rels/.rels"
  // and the "xl/" parts, and no name can occur twice.
  for (const auto& [name, text] : parts) {
    // The final 0 tells libzip not to free the text, which it does not copy either. It reads the
    // text only in zip_close, so parts must stay unchanged until then.
    zip_source_t* part = zip_source_buffer(archive, text.data(), text.size(), 0);
    const zip_int64_t index = part ? zip_file_add(archive, name.c_str(), part, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // zip_file_add takes the part over only when it succeeds. After a failure the loop goes on,
      // but ok stays false and the result will be empty.
      if (part) zip_source_free(part);
      ok = false;
    } else if (!deflated) {
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
  }
  zip_stat_t stat;
  // Compression and writing happen here. A failed close leaves the archive open and still owned by
  // the caller, hence the discard.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    ok = false;
  }
  // The source can be read only after the close has written it. The stat comes first because its
  // size decides how much to allocate, and a short read gives an empty result rather than half a
  // zip.
  if (ok && zip_source_stat(source, &stat) == 0 && zip_source_open(source) == 0) {
    bytes.resize(static_cast<std::size_t>(stat.size));
    if (zip_source_read(source, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) bytes.clear();
    zip_source_close(source);
  }
  zip_source_free(source);
  zip_error_fini(&error);
  return bytes;
}

/// The parts of a zip, by name; empty when it is none or a part cannot be read.
inline xlsx_parts parts_of(std::string_view bytes) {
  xlsx_parts parts;
  zip_error_t error;
  zip_error_init(&error);
  // The source refers to the caller's bytes without copying them, so they must outlive the
  // archive. The texts returned are copies.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    if (source) zip_source_free(source);
    zip_error_fini(&error);
    return parts;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    // The entry is opened before its stat is checked, so when only the stat failed the open file
    // still has to be closed. Either failure drops the parts already read, so a caller does not
    // get a partial map.
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 || !file) {
      if (file) zip_fclose(file);
      parts.clear();
      break;
    }
    std::string text(static_cast<std::size_t>(stat.size), '\0');
    const bool read = zip_fread(file, text.data(), stat.size) == static_cast<zip_int64_t>(stat.size);
    zip_fclose(file);
    if (!read) {
      parts.clear();
      break;
    }
    // stat.name points into memory of the archive, so it is copied into the key before the
    // discard. If a zip repeats a name, the last entry wins.
    parts[stat.name] = text;
  }
  // Discarding closes without writing and also frees the source, which has no extra reference
  // here, unlike in zip_of.
  zip_discard(archive);
  zip_error_fini(&error);
  return parts;
}

// The worksheet element is left open: workbook_parts adds the content and the closing tag. The r
// prefix is declared so that a test's markup may use r:id attributes.
inline const std::string worksheet_start =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)";

/// A workbook of one or two sheets (their sheetData and what follows it given whole) over the
/// shared strings given (each an <si>'s content), with the other parts a spreadsheet program
/// writes: content types, relationships, styles with a date format and a defined name.
inline xlsx_parts workbook_parts(const std::string& first_sheet, const std::string& strings,
                                 const std::string& second_sheet = "") {
  xlsx_parts parts;
  // Default types go by extension, and an Override for a part name takes precedence. A further
  // kind of part needs its Override here and a relationship below.
  parts["[Content_Types].xml"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
      R"(<Default Extension="xml" ContentType="application/xml"/>)"
      R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
      R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
      R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
      R"(</Types>)";
  parts["_rels/.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
      R"(</Relationships>)";
  // Each r:id must match an Id in workbook.xml.rels. The second sheet is listed on the same
  // condition under which its part is written at the end. The defined name quotes the first
  // sheet's name, so the two must be changed together.
  parts["xl/workbook.xml"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
      R"(<sheet name="书目" sheetId="1" r:id="rId1"/>)" +
      std::string(second_sheet.empty() ? "" : R"(<sheet name="其他" sheetId="2" r:id="rId2"/>)") +
      R"(</sheets><definedNames><definedName name="到馆">'书目'!$C$2:$C$9</definedName></definedNames>)"
      R"(</workbook>)";
  // Targets come in two forms: "worksheets/sheet1.xml" is resolved against xl/, while
  // "/xl/worksheets/sheet2.xml" starts at the package root. A reader has to follow both.
  parts["xl/_rels/workbook.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
      R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
      R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
      R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
      R"(</Relationships>)";
  // A cell's s attribute is a zero-based index into cellXfs: s="0" is the general format, and
  // s="1" leads through numFmtId 164 to the yyyy-mm-dd format.
  parts["xl/styles.xml"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
      R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/></numFmts>)"
      R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>)"
      R"(<fills count="1"><fill><patternFill patternType="none"/></fill></fills>)"
      R"(<borders count="1"><border/></borders>)"
      R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
      R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
      R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
      R"(</styleSheet>)";
  // The strings go in verbatim, with no <si> added and nothing escaped. Cells refer to them by
  // zero-based position: after <si><t>a</t></si><si><t>b</t></si>, a cell of type "s" with the
  // value 1 reads "b".
  parts["xl/sharedStrings.xml"] =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)" +
      strings + "</sst>";
  parts["xl/worksheets/sheet1.xml"] = worksheet_start + first_sheet + "</worksheet>";
  if (!second_sheet.empty())
    parts["xl/worksheets/sheet2.xml"] = worksheet_start + second_sheet + "</worksheet>";
  return parts;
}

}  // namespace zzh::test
