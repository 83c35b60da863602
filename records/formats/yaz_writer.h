// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Writing records anew through YAZ, when the format or the character set changes: each record is
// built from what was read (yaz_marc_add_*) and written by yaz_marc_write_mode, its text converted
// by yaz_iconv.
#pragma once

#include <memory>
#include <string>

#include "records/formats/marc_record.h"

namespace zzh {

/// Writes records anew through YAZ in format, converting the UTF-8 text of the fields to
/// `encoding`. MARCXML records go into one collection.
class marc_yaz_writer {
 public:
  marc_yaz_writer(marc_format format, const std::string& encoding);
  ~marc_yaz_writer();
  marc_yaz_writer(const marc_yaz_writer&) = delete;
  marc_yaz_writer& operator=(const marc_yaz_writer&) = delete;
  /// False when the character set cannot be converted to.
  bool ok() const;
  /// Appends the record to `out`; false, with `error` saying why and nothing appended, when a
  /// field cannot be written as it is (a character the output's character set lacks, a control
  /// character in MARCXML) or YAZ cannot write it.
  bool write(const marc_record& record, std::string& out, std::string& error);
  /// Appends what ends the file (the collection's end tag).
  void finish(std::string& out);

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

}  // namespace zzh
