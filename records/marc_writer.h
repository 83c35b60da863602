// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Writing records back with as little change as the numbering needs. When the output keeps the
// input's format and character set, a record's own bytes are edited in place: ISO 2709 at the
// directory level (the one field's data, its directory entry, the following start positions, the
// base address and the record length), MARCXML at the text of the one subfield or field; every other
// byte is copied. When the format or character set changes, YAZ writes each record anew from what it
// read (yaz_marc_add_* then yaz_marc_write_mode, converted by yaz_iconv).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/marc_record.h"

namespace zzh {

/// One change of a record: the value goes into subfield subfield of field field (replace), into a
/// new subfield inserted before subfield subfield of field field (insert; subfield may be the
/// field's subfield count), or into a new field inserted before field field (add_field; field may be
/// the record's field count) with blank indicators. Indexes count in marc_record::fields and
/// marc_field::subfields.
struct marc_edit {
  enum class kind { replace, insert, add_field };
  kind what = kind::replace;
  std::size_t field = 0;
  std::size_t subfield = 0;
  std::string tag;   // add_field
  std::string code;  // insert, add_field
  std::string value;
};

/// The edits applied to the record's fields (what a reader of the output will see).
void apply_edits(marc_record& record, const std::vector<marc_edit>& edits);

/// The ISO 2709 record record.raw with the edits made at the directory level (edits of kind replace
/// and insert first, at most one add_field last). Empty, with ls_error set, when the record's
/// directory does not match its fields or a length would no longer fit its directory or leader.
std::string edit_iso2709(const marc_record& record, const std::vector<marc_edit>& edits,
                         std::string& ls_error);

/// Edits of the records of one MARCXML document, kept as text changes and applied at the end; the
/// rest of the document stays byte for byte.
class marc_xml_editor {
 public:
  /// as_document must outlive the editor and is the text the reader read.
  explicit marc_xml_editor(std::string_view as_document);
  ~marc_xml_editor();
  marc_xml_editor(const marc_xml_editor&) = delete;
  marc_xml_editor& operator=(const marc_xml_editor&) = delete;

  /// The edits of record (its position counts from 1 among the document's records). False, with
  /// ls_error set, when the document's record does not have record's fields.
  bool edit(const marc_record& record, const std::vector<marc_edit>& edits, std::string& ls_error);
  /// The document with every edit made.
  std::string result() const;

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

/// Writes records anew through YAZ in format, converting the UTF-8 text of the fields to
/// as_encoding. MARCXML records go into one collection.
class marc_yaz_writer {
 public:
  marc_yaz_writer(marc_format format, const std::string& as_encoding);
  ~marc_yaz_writer();
  marc_yaz_writer(const marc_yaz_writer&) = delete;
  marc_yaz_writer& operator=(const marc_yaz_writer&) = delete;
  /// False when the character set cannot be converted to.
  bool ok() const;
  /// Appends the record to ls_out; false when YAZ cannot write it.
  bool write(const marc_record& record, std::string& ls_out);
  /// Appends what ends the file (the collection's end tag).
  void finish(std::string& ls_out);

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

}  // namespace zzh
