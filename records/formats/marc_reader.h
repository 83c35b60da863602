// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Reading a file of bibliographic records one record at a time. ISO 2709 is read as a stream, one
// record's bytes at a time (its length is in its leader), and each record's fields are read once,
// from its directory (iso2709_parser.h), their text converted by yaz_iconv from the records'
// character set to UTF-8; a record that is not regular goes to yaz_marc_read_iso2709 instead, and
// is marked damaged (with YAZ's remark when it has one). A record whose leader does not give 2
// indicators and one-byte codes is damaged without being given to YAZ. MARCXML is read whole
// through libxml2, and each record from its tree (text as XML defines it: CDATA, entities the
// document defines, never an external one). A record that YAZ cannot read at all stops the
// reading (failed()), because nothing after it can be found for sure.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "records/formats/marc_record.h"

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
  /// The same through YAZ alone (yaz_marc_read_iso2709 and its line writer), as a record that is
  /// not regular is read: what the fuzz target compares parse with.
  bool parse_with_yaz(marc_record& record);

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

class marc_reader {
 public:
  /// Reads the records from `input`, which must outlive the reader: ISO 2709 a window at a time,
  /// MARCXML whole. `encoding` is the records' character set ("utf-8", "gbk", "gb18030"); for
  /// MARCXML it is used only when the document does not declare its own.
  /// `read_ahead`: the bytes already taken from `input` (to detect its format), read first.
  marc_reader(std::istream& input, marc_format format, const std::string& encoding,
              std::string read_ahead = {});
  /// The same over bytes in memory, which must outlive the reader.
  marc_reader(std::string_view input, marc_format format, const std::string& encoding);
  ~marc_reader();
  marc_reader(const marc_reader&) = delete;
  marc_reader& operator=(const marc_reader&) = delete;

  /// The next record into record; false at the end of the input or when the reading failed.
  /// ISO 2709 with `fields` false: only the record's bytes and where they lay (position, offset,
  /// gap, raw), for a marc_iso2709_parser to read its fields, e.g. on another thread.
  bool next(marc_record& record, bool fields = true);
  /// The reading stopped at a record YAZ cannot read, the XML document is not well-formed or the
  /// input cannot be read; error() says where and why.
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }
  /// The reading of a record that marc_iso2709_parser could not read failed: the same message as
  /// error() would give, for a run that reads fields elsewhere.
  static std::string unreadable(const marc_record& record);
  /// ISO 2709: the white space after the last record, copied by writers.
  std::string_view trailer() const;
  /// MARCXML: the document's bytes, as read.
  std::string_view document() const;

 private:
  void open(marc_format format, const std::string& encoding);
  struct impl;
  std::unique_ptr<impl> m_impl;
  std::string m_error;
};

}  // namespace zzh
