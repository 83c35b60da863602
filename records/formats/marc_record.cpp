// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/marc_record.h"

namespace zzh {

// Looks up fields and subfields, applies edits to a record in memory and parses the command line's
// subfield references. Both lookups return the first match as a pointer or view into the record,
// so a result must not be used after the fields change.
const marc_subfield* marc_field::subfield(std::string_view code) const {
  for (const auto& sub : subfields)
    if (sub.code == code) return &sub;
  return nullptr;
}

// A data field that carries the same tag is passed over.
std::string_view marc_record::control(std::string_view tag) const {
  for (const auto& field : fields)
    if (field.control && field.tag == tag) return field.data;
  return {};
}

void mark_damaged(marc_record& record, std::string remark) {
  if (record.damaged) return;
  record.damaged = true;
  record.damage = std::move(remark);
}

void apply_edits(marc_record& record, const std::vector<marc_edit>& edits) {
  // Edits run in order, and each index counts in the record as the earlier edits left it: after an
  // add_field at 3, the former field 3 is field 4.
  for (const auto& edit : edits) {
    switch (edit.what) {
      case marc_edit::kind::replace:
        record.fields[edit.field].subfields[edit.subfield].data = edit.value;
        break;
      case marc_edit::kind::insert: {
        auto& subs = record.fields[edit.field].subfields;
        subs.insert(subs.begin() + static_cast<std::ptrdiff_t>(edit.subfield),
                       marc_subfield{edit.code, edit.value});
        break;
      }
      case marc_edit::kind::add_field: {
        marc_field field;
        field.tag = edit.tag;
        field.indicators = "  ";
        field.subfields.push_back({edit.code, edit.value});
        record.fields.insert(record.fields.begin() + static_cast<std::ptrdiff_t>(edit.field),
                             std::move(field));
        break;
      }
    }
  }
}

std::optional<subfield_ref> parse_subfield_ref(std::string_view text) {
  if (text.size() != 4) return std::nullopt;
  // Only printable ASCII without the space passes; the comma is refused because it separates list
  // items.
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F || c == ',')
      return std::nullopt;
  return subfield_ref{std::string(text.substr(0, 3)), std::string(text.substr(3))};
}

std::optional<std::vector<subfield_ref>> parse_subfield_ref_list(std::string_view text) {
  std::vector<subfield_ref> refs;
  while (true) {
    const auto comma = text.find(',');
    // Without a comma the length is npos and substr takes the rest. A trailing comma, as in
    // "701a,", leaves an empty last item, which fails the size check and with it the whole list.
    const auto ref = parse_subfield_ref(text.substr(0, comma));
    if (!ref) return std::nullopt;
    refs.push_back(*ref);
    if (comma == std::string_view::npos) return refs;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace zzh
