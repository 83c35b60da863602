// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The check that a file of records is read in the right encoding before any record is numbered:
// records and sheets from Chinese library systems and Windows programs are often GBK or GB18030,
// and such bytes read as UTF-8 would give other names, numbers and messages record by record.
#pragma once

#include <cstddef>
#include <istream>

namespace zzh {

/// What a whole file is.
struct whole_file_encoding {
  /// A read of the file failed (EIO): nothing else is known of it.
  bool unreadable = false;
  bool utf8 = false;     // valid UTF-8 throughout
  bool gb18030 = false;  // every byte read as GB18030 characters (false when utf8 is true)
  std::size_t bad_utf8_at = 0;  // not utf8: the offset of the first byte that is not UTF-8
  /// gb18030, yet some record beside the one at bad_utf8_at is UTF-8 (its text outside ASCII valid
  /// UTF-8): records in two encodings, which no one reading of the file gives.
  bool mixed = false;
  std::size_t utf8_record_at = 0;  // mixed: the offset of the first such record
};

/// Reads `in` to its end, a block at a time, and says whether it is UTF-8 throughout and, when it is
/// not, whether it is GB18030 throughout (GBK is part of GB18030), which reads it a second time from
/// its start (so `in` must be a file), and a third time to look for records that are UTF-8 (a record
/// ends at an ISO 2709 record terminator or at "record>", the end of a MARCXML record's tags; the
/// bytes of GBK text are seldom valid UTF-8 as a whole record, and then seldom give the characters
/// of a Chinese record or escape GB18030's reading ASCII bytes into them). A read that fails makes it
/// unreadable, whatever it read before. Afterwards the stream is to be cleared and wound back.
whole_file_encoding check_whole_file(std::istream& in);

}  // namespace zzh
