// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Numbering the records of a MARCXML document in place: the text of the one subfield changes, or
// a subfield or field is inserted with the indentation of its neighbours; every other byte of the
// document is copied.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/formats/marc_record.h"

namespace zzh {

/// Edits of the records of one MARCXML document, kept as text changes and applied at the end; the
/// rest of the document stays byte for byte.
class marc_xml_editor {
 public:
  /// `document` must outlive the editor and is the text the reader read.
  explicit marc_xml_editor(std::string_view document);
  ~marc_xml_editor();
  marc_xml_editor(const marc_xml_editor&) = delete;
  marc_xml_editor& operator=(const marc_xml_editor&) = delete;

  /// The edits of record (its position counts from 1 among the document's records). False, with
  /// `error` set, when the document's record does not have record's fields.
  bool edit(const marc_record& record, const std::vector<marc_edit>& edits, std::string& error);
  /// The document with every edit made.
  std::string result() const;

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

}  // namespace zzh
