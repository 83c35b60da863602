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
  bool utf8 = false;     // valid UTF-8 throughout
  bool gb18030 = false;  // every byte read as GB18030 characters (false when utf8 is true)
  std::size_t bad_utf8_at = 0;  // not utf8: the offset of the first byte that is not UTF-8
};

/// Reads `in` to its end, a block at a time, and says whether it is UTF-8 throughout and, when it is
/// not, whether it is GB18030 throughout (GBK is part of GB18030), which reads it a second time from
/// its start (so `in` must be a file). Afterwards the stream is to be cleared and wound back.
whole_file_encoding check_whole_file(std::istream& in);

}  // namespace zzh
