// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The structure of one ISO 2709 record read from its own bytes: its directory's fields and their
// subfields as byte ranges of the record, every length and position checked against the record's
// end. Only a regular record is read so, one laid out as MARC exchange records are (indicators and
// one-byte subfield codes, every field ended by its terminator, a directory that ends where the
// base address says) and as YAZ reads without a remark. Anything else (a length past the end, a
// directory that does not end, an empty entry, a stray separator, a zero byte) is not read here: the
// caller gives such a record to YAZ, which reads what it can and says what is wrong with it.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zzh {

/// Bytes [at, at + size) of the record.
struct byte_range {
  std::size_t at = 0;
  std::size_t size = 0;
  std::string_view of(std::string_view record) const { return record.substr(at, size); }
};

struct iso2709_subfield {
  byte_range code;  // the identifier after the delimiter (one byte)
  byte_range data;
};

struct iso2709_field {
  byte_range tag;
  byte_range bytes;       // all of the field, its terminator last
  bool control = false;   // 00X: data only
  byte_range indicators;  // data fields
  byte_range data;        // control fields
  std::size_t first = 0;  // data fields: their subfields in iso2709_structure::subfields
  std::size_t count = 0;
};

struct iso2709_structure {
  std::vector<iso2709_field> fields;
  std::vector<iso2709_subfield> subfields;
};

/// The ISO 2709 record length in the leader's first five bytes, or 0 when they are not digits.
std::size_t iso2709_record_length(std::string_view leader);

/// Reads the fields of the regular ISO 2709 record record (its bytes, exactly the record length
/// long) into structure, reusing its storage. False when the record is not regular, with *why (when
/// why is given) set to what is irregular about it; structure is then unspecified.
bool parse_iso2709(std::string_view record, iso2709_structure& structure, const char** why = nullptr);

}  // namespace zzh
