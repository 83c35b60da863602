// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the record editors' fuzz targets share: field-by-field comparison of two readings, a stop
// that names the broken property, and edits chosen from the input's first bytes as the numbering
// makes them (one replace or insert per data field at most, then at most one new field).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "records/formats/marc_record.h"

namespace zzh::fuzz {

inline void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

inline bool same_fields(const marc_record& a, const marc_record& b) {
  if (a.fields.size() != b.fields.size()) return false;
  for (std::size_t i = 0; i < a.fields.size(); ++i) {
    const auto& x = a.fields[i];
    const auto& y = b.fields[i];
    if (x.tag != y.tag || x.control != y.control || x.indicators != y.indicators || x.data != y.data ||
        x.subfields.size() != y.subfields.size())
      return false;
    for (std::size_t k = 0; k < x.subfields.size(); ++k)
      if (x.subfields[k].code != y.subfields[k].code || x.subfields[k].data != y.subfields[k].data)
        return false;
  }
  return true;
}

/// Edits of record chosen by plan (two bytes): for each data field, by turns none, a replace of one
/// of its subfields or an insert at one of its places; then perhaps a new field; the value a number
/// of up to plan[1] characters (long ones push the lengths past what the directory can hold).
inline std::vector<marc_edit> planned_edits(const marc_record& record, const std::uint8_t plan[2]) {
  std::vector<marc_edit> edits;
  std::uint32_t state = plan[0] * 2654435761u + plan[1];
  const auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return below == 0 ? 0u : (state >> 16) % below;
  };
  std::string value = "Z";
  const std::size_t digits = plan[1] < 200 ? plan[1] % 8 : std::size_t{plan[1]} * 40;
  for (std::size_t i = 0; i < digits; ++i) value += static_cast<char>('0' + i % 10);
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    const marc_field& field = record.fields[i];
    if (field.control) continue;
    const auto count = static_cast<std::uint32_t>(field.subfields.size());
    switch (next(3)) {
      case 1:
        if (count > 0) edits.push_back({marc_edit::kind::replace, i, next(count), {}, {}, value});
        break;
      case 2:
        edits.push_back({marc_edit::kind::insert, i, next(count + 1), {}, "e", value});
        break;
      default:
        break;
    }
  }
  if (next(2) == 1)
    edits.push_back({marc_edit::kind::add_field, next(static_cast<std::uint32_t>(record.fields.size()) + 1), 0,
                     "905", "e", value});
  return edits;
}

}  // namespace zzh::fuzz
