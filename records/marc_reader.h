// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Reading a file of bibliographic records with YAZ, one record at a time: ISO 2709 through
// yaz_marc_read_iso2709, MARCXML through libxml2 and yaz_marc_read_xml. The text of every field
// comes out of YAZ's own line writer, converted by yaz_iconv from the records' character set to
// UTF-8. A record that YAZ reads with remarks is marked damaged; one it cannot read at all stops the
// reading (failed()), because nothing after it can be found for sure.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "records/marc_record.h"

namespace zzh {

/// MARCXML when the first byte that is not white space or a byte-order mark is '<', else ISO 2709.
marc_format detect_marc_format(std::string_view input);

/// The name YAZ and iconv use for an encoding given on the command line ("utf-8", "gbk",
/// "gb18030"; case and "utf8"/"UTF-8" spellings folded), or "" when it is not one of those.
std::string marc_encoding_name(std::string_view name);

/// Reads the fields of one ISO 2709 record (record.raw) with its own YAZ handle, so that each
/// thread of a run reads with its own.
class marc_iso2709_parser {
 public:
  /// `encoding`: the records' character set ("utf-8", "gbk", "gb18030").
  explicit marc_iso2709_parser(const std::string& encoding);
  ~marc_iso2709_parser();
  marc_iso2709_parser(const marc_iso2709_parser&) = delete;
  marc_iso2709_parser& operator=(const marc_iso2709_parser&) = delete;
  /// Fills record's leader and fields from record.raw and marks it damaged when YAZ has remarks;
  /// false when YAZ cannot read it.
  bool parse(marc_record& record);

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

class marc_reader {
 public:
  /// `input` must outlive the reader. `encoding` is the records' character set ("utf-8", "gbk",
  /// "gb18030"); for MARCXML it is used only when the document does not declare its own.
  marc_reader(std::string_view input, marc_format format, const std::string& encoding);
  ~marc_reader();
  marc_reader(const marc_reader&) = delete;
  marc_reader& operator=(const marc_reader&) = delete;

  /// The next record into record; false at the end of the input or when the reading failed.
  /// ISO 2709 with `fields` false: only where the record lies (position, offset, gap, raw), for a
  /// marc_iso2709_parser to read its fields, e.g. on another thread.
  bool next(marc_record& record, bool fields = true);
  /// The reading stopped at a record YAZ cannot read, or the XML document is not well-formed;
  /// error() says where and why.
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  /// ISO 2709: the white space after the last record, copied by writers.
  std::string_view trailer() const;

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
  std::string m_error;
};

}  // namespace zzh
