// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Reading ISO 2709 records as a stream, one record's bytes at a time (its length is in its leader),
// and each record's fields once, from its directory (iso2709_parser.h), their text converted by
// yaz_iconv from the records' character set to UTF-8; a record that is not regular goes to
// yaz_marc_read_iso2709 instead, and is marked damaged (with YAZ's remark when it has one). A record
// whose leader does not give 2 indicators and one-byte codes is damaged without being given to YAZ.
// A record that YAZ cannot read at all stops the reading.
#pragma once

#include <istream>
#include <memory>
#include <string>
#include <string_view>

#include "records/formats/marc_reader.h"
#include "records/formats/marc_record.h"

namespace zzh {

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

class iso2709_reader final : public marc_reader {
 public:
  /// Reads the records from `input`, which must outlive the reader, a window at a time.
  /// `encoding` is the records' character set ("utf-8", "gbk", "gb18030"). `read_ahead`: the bytes
  /// already taken from `input` (to detect its format), read first.
  iso2709_reader(std::istream& input, const std::string& encoding, std::string read_ahead = {});
  /// The same over bytes in memory, which must outlive the reader.
  iso2709_reader(std::string_view input, const std::string& encoding);
  ~iso2709_reader() override;
  iso2709_reader(const iso2709_reader&) = delete;
  iso2709_reader& operator=(const iso2709_reader&) = delete;

  bool next(marc_record& record) override;
  /// The next record's bytes and where they lay (position, offset, gap, raw), its fields left for
  /// a marc_iso2709_parser to read, e.g. on another thread.
  bool next_unparsed(marc_record& record);
  /// The white space after the last record, copied by the editor.
  std::string_view trailer() const;
  /// The message error() gives for a record that marc_iso2709_parser could not read, for a run
  /// that reads fields elsewhere.
  static std::string unreadable(const marc_record& record);

 private:
  void open(const std::string& encoding);
  struct impl;
  std::unique_ptr<impl> m_impl;
};

}  // namespace zzh
