// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/marc_record.h"

namespace zzh {

// Looks up fields and subfields in a MARC record, applies planned edits to it and parses subfield
// references from text. Lookups return the first match, or null or an empty view, and point into
// the record, so they may dangle once it is edited.
const marc_subfield* marc_field::subfield(std::string_view as_code) const {
  for (const auto& lo_sub : subfields)
    if (lo_sub.code == as_code) return &lo_sub;
  return nullptr;
}

std::string_view marc_record::control(std::string_view as_tag) const {
  for (const auto& lo_field : fields)
    if (lo_field.control && lo_field.tag == as_tag) return lo_field.data;
  return {};
}

// Edits run in list order and their indexes are not adjusted: an insertion shifts the later
// subfields of its field, a new field the later fields. The caller must plan for that.
void apply_edits(marc_record& record, const std::vector<marc_edit>& edits) {
  for (const auto& lo_edit : edits) {
    switch (lo_edit.what) {
      case marc_edit::kind::replace:
        record.fields[lo_edit.field].subfields[lo_edit.subfield].data = lo_edit.value;
        break;
      case marc_edit::kind::insert: {
        auto& lo_subs = record.fields[lo_edit.field].subfields;
        lo_subs.insert(lo_subs.begin() + static_cast<std::ptrdiff_t>(lo_edit.subfield),
                       marc_subfield{lo_edit.code, lo_edit.value});
        break;
      }
      case marc_edit::kind::add_field: {
        marc_field lo_field;
        lo_field.tag = lo_edit.tag;
        lo_field.indicators = "  ";
        lo_field.subfields.push_back({lo_edit.code, lo_edit.value});
        record.fields.insert(record.fields.begin() + static_cast<std::ptrdiff_t>(lo_edit.field),
                             std::move(lo_field));
        break;
      }
    }
  }
}

// "200f" gives tag 200 and code f. A comma is refused because it separates the references in a
// list.
std::optional<subfield_ref> parse_subfield_ref(std::string_view as_text) {
  if (as_text.size() != 4) return std::nullopt;
  for (const char c : as_text)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F || c == ',')
      return std::nullopt;
  return subfield_ref{std::string(as_text.substr(0, 3)), std::string(as_text.substr(3))};
}

std::optional<std::vector<subfield_ref>> parse_subfield_ref_list(std::string_view as_text) {
  std::vector<subfield_ref> lo_refs;
  while (true) {
    const auto li_comma = as_text.find(',');
    const auto lo_ref = parse_subfield_ref(as_text.substr(0, li_comma));
    // One bad piece rejects the whole list, and an empty piece is bad, so "" and "200f," both give
    // nothing.
    if (!lo_ref) return std::nullopt;
    lo_refs.push_back(*lo_ref);
    if (li_comma == std::string_view::npos) return lo_refs;
    as_text.remove_prefix(li_comma + 1);
  }
}

}  // namespace zzh
