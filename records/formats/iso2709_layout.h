// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The byte layout of an ISO 2709 record, as YAZ reads it, for the parser and the editor:
//   leader   0-4  record length        10 indicator count    11 identifier length (delimiter + code)
//           12-16 base address of data 20 length-of-field length  21 start-position length
//           22    implementation-defined length
//   directory from 24: per field tag(3) + length + start (relative to the base address) + impl,
//           ended by the field terminator at base - 1; the data area ends with the record terminator.
#pragma once

#include <cstddef>
#include <string_view>

namespace zzh {

inline constexpr char subfield_delimiter = '\x1F';
inline constexpr char field_terminator = '\x1E';
inline constexpr char record_terminator = '\x1D';
inline constexpr std::size_t leader_size = 24;

/// The decimal number that digits spell (a leader or directory count); false when digits is empty
/// or holds a byte that is not an ASCII digit.
inline bool read_number(std::string_view digits, std::size_t& number) {
  number = 0;
  if (digits.empty()) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

}  // namespace zzh
