// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The ISO 2709 editor against the edits it is given: the first two bytes choose the edits (as the
// numbering makes them), the rest is one record. A regular record, edited, must read again as a
// regular record whose fields are exactly the input's with the edits applied, with the leader's
// bytes other than the record length and base address kept; an edit may only be refused when the
// record grows past what its directory or leader can hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/record_comparison.h"
#include "records/formats/iso2709_editor.h"
#include "records/formats/iso2709_parser.h"
#include "records/formats/iso2709_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zzh::fuzz::check;
  if (size < 3) return 0;
  static zzh::marc_iso2709_parser parser("utf-8");
  zzh::marc_record record;
  record.raw.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (!parser.parse(record) || !record.regular || record.damaged) return 0;
  const auto edits = zzh::fuzz::planned_edits(record, data);
  std::string error;
  const std::string edited = zzh::edit_iso2709(record, edits, error);
  zzh::marc_record expected = record;
  zzh::apply_edits(expected, edits);
  if (edited.empty()) {
    check(!error.empty(), "an empty edit without a reason");
    // Refused only for lengths: a field past the entry's length digits, or the record past 99999.
    check(error == "a field is too long for the directory" || error == "the record is too long for ISO 2709",
          "an edit refused for another reason than a length");
    return 0;
  }
  check(error.empty(), "an edit with a reason");
  zzh::marc_record again;
  again.raw = edited;
  check(parser.parse(again), "the edited record cannot be read");
  check(again.regular && !again.damaged, "the edited record is not regular");
  check(zzh::fuzz::same_fields(again, expected), "the edited record's fields are not the intended ones");
  check(std::string_view(edited).substr(5, 7) == std::string_view(record.raw).substr(5, 7) &&
            std::string_view(edited).substr(17, 7) == std::string_view(record.raw).substr(17, 7),
        "the leader changed beyond its lengths");
  return 0;
}
