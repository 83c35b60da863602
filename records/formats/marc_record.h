// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Bibliographic records as YAZ reads them: the leader, the control and data fields with their
// subfields (text in UTF-8), and the record's own bytes with where they lay in the file, so that a
// writer can change one subfield and copy every other byte. Also the changes the numbering makes
// (marc_edit) and the field/subfield references of the command line ("701a", "905e").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/formats/iso2709_parser.h"

namespace zzh {

enum class marc_format { iso2709, marcxml };

struct marc_subfield {
  std::string code;  // the identifier after the delimiter, usually one letter or digit
  std::string data;
};

struct marc_field {
  std::string tag;
  bool control = false;    // 001-009: data only, no indicators or subfields
  std::string indicators;  // data fields
  std::string data;        // control fields
  std::vector<marc_subfield> subfields;
  /// The data of the first subfield with this code, or nullptr.
  const marc_subfield* subfield(std::string_view code) const;
};

struct marc_record {
  std::size_t position = 0;  // 1 for the first record of the file
  std::size_t offset = 0;    // ISO 2709: byte offset of the record in the file
  long line = 0;             // MARCXML: line of the record element
  std::string raw;           // ISO 2709: the record's bytes; MARCXML: empty
  std::string gap;           // ISO 2709: white space between the previous record and this one
  std::string leader;
  std::vector<marc_field> fields;
  /// YAZ read the record but found it faulty (a directory entry past the end, a field without its
  /// terminator ...); damage holds YAZ's first remark. Such a record is only copied.
  bool damaged = false;
  std::string damage;
  /// What a conversion to another format or character set could not carry over (a MARCXML control
  /// field with a data field's tag, a subfield code of two characters ...), "" when nothing: such
  /// a record is numbered in its own format only.
  std::string conversion_loss;
  /// ISO 2709 read from its directory (a regular record): where each field and subfield lies in
  /// raw, so that the editor need not read the directory again.
  bool regular = false;
  iso2709_structure structure;
  /// The data of the control field with this tag (e.g. "001"), or "".
  std::string_view control(std::string_view tag) const;
};

/// One change of a record: the value goes into subfield subfield of field field (replace), into a
/// new subfield inserted before subfield subfield of field field (insert; subfield may be the
/// field's subfield count), or into a new field inserted before field field (add_field; field may be
/// the record's field count) with blank indicators. Indexes count in marc_record::fields and
/// marc_field::subfields.
struct marc_edit {
  enum class kind { replace, insert, add_field };
  kind what = kind::replace;
  std::size_t field = 0;
  std::size_t subfield = 0;
  std::string tag;   // add_field
  std::string code;  // insert, add_field
  std::string value;
};

/// Marks the record damaged with the given remark, unless an earlier one is already there.
void mark_damaged(marc_record& record, std::string remark);

/// The edits applied to the record's fields (what a reader of the output will see).
void apply_edits(marc_record& record, const std::vector<marc_edit>& edits);

/// A field/subfield pair as written on the command line: three tag characters and a subfield code
/// ("701a", "2009").
struct subfield_ref {
  std::string tag;
  std::string code;
  std::string text() const { return tag + code; }
};

/// "701a" -> {701, a}. A list is comma-separated ("701a,711a,200f"); std::nullopt when an item is not
/// a three-character tag followed by a one-character code.
std::optional<subfield_ref> parse_subfield_ref(std::string_view text);
std::optional<std::vector<subfield_ref>> parse_subfield_ref_list(std::string_view text);

}  // namespace zzh
