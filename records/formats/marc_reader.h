// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Reading a file of bibliographic records one record at a time, whatever its format: ISO 2709
// (iso2709_reader.h) or MARCXML (marcxml_reader.h) behind one interface, which the commands use.
// A record that cannot be read at all stops the reading (failed()), because nothing after it can be
// found for sure.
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

/// The records of one file, in order.
class marc_reader {
 public:
  virtual ~marc_reader() = default;
  /// The next record, its fields read, into record; false at the end of the input or when the
  /// reading failed.
  virtual bool next(marc_record& record) = 0;
  /// The reading stopped at a record that cannot be read, the XML document is not well-formed or
  /// the input cannot be read; error() says where and why.
  bool failed() const { return !m_error.empty(); }
  const std::string& error() const { return m_error; }

 protected:
  /// What a record holds from an earlier one cleared, before the next is read into it.
  static void clear_place(marc_record& record);
  std::string m_error;
};

/// The reader of `format` over `input`, which must outlive it: ISO 2709 a window at a time,
/// MARCXML whole. `encoding` is the records' character set ("utf-8", "gbk", "gb18030"); for
/// MARCXML it is used only when the document does not declare its own. `read_ahead`: the bytes
/// already taken from `input` (to detect its format), read first.
std::unique_ptr<marc_reader> open_marc_reader(std::istream& input, marc_format format,
                                              const std::string& encoding, std::string read_ahead = {});
/// The same over bytes in memory, which must outlive the reader.
std::unique_ptr<marc_reader> open_marc_reader(std::string_view input, marc_format format,
                                              const std::string& encoding);

}  // namespace zzh
