// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/iso2709_editor.h"

#include <algorithm>
#include <string_view>

#include "records/formats/iso2709_layout.h"

namespace zzh {

namespace {

// The number in width digits with leading zeros, appended; false when it has more digits.
bool put_number(std::size_t number, std::size_t width, std::string& out) {
  if (width == 0) return false;
  const std::size_t at = out.size();
  out.resize(at + width);
  for (std::size_t i = width; i-- > 0;) {
    out[at + i] = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  return number == 0;
}

// One directory entry as the record holds it, and what the edits make of its field.
struct directory_entry {
  std::string_view tag;
  std::size_t length = 0;
  std::size_t start = 0;
  std::string_view rest;  // implementation-defined part, copied
  bool edited = false;
  std::string bytes;  // the edited field's data
};

// The byte positions of the subfield delimiters of a field's data (indicators first, terminator last).
void subfield_starts(std::string_view field, std::vector<std::size_t>& starts) {
  starts.clear();
  for (std::size_t i = 0; i < field.size(); ++i)
    if (field[i] == subfield_delimiter) starts.push_back(i);
}

}  // namespace

std::string edit_iso2709(const marc_record& record, const std::vector<marc_edit>& edits, std::string& error) {
  const std::string_view raw = record.raw;
  std::size_t base_address = 0;
  if (raw.size() < leader_size || !read_number(raw.substr(12, 5), base_address) ||
      base_address > raw.size() || base_address < leader_size + 1 || raw[20] < '0' || raw[20] > '9' ||
      raw[21] < '0' || raw[21] > '9' || raw[22] < '0' || raw[22] > '9') {
    error = "the leader cannot be edited";
    return {};
  }
  const std::size_t len_width = static_cast<std::size_t>(raw[20] - '0');
  const std::size_t start_width = static_cast<std::size_t>(raw[21] - '0');
  const std::size_t impl_width = static_cast<std::size_t>(raw[22] - '0');
  const std::size_t entry_size = 3 + len_width + start_width + impl_width;
  const bool terminated = raw.back() == record_terminator;
  const std::string_view record_data =
      raw.substr(base_address, raw.size() - base_address - (terminated ? 1 : 0));
  // Kept from record to record on each thread, so that a run does not allocate them per record.
  thread_local std::vector<directory_entry> entries;
  thread_local std::vector<std::size_t> starts;
  thread_local std::vector<std::pair<std::size_t, std::ptrdiff_t>> moves;  // old start, change of length
  thread_local std::vector<const directory_entry*> edited;
  entries.clear();
  moves.clear();
  edited.clear();
  if (record.regular) {
    // Read from this very directory when the record was read: its entries as they lie.
    for (const iso2709_field& field : record.structure.fields)
      entries.push_back({field.tag.of(raw), field.bytes.size, field.bytes.at - base_address, {}, false, {}});
  }
  for (std::size_t p = leader_size; !record.regular && p + entry_size < base_address; p += entry_size) {
    directory_entry entry;
    entry.tag = raw.substr(p, 3);
    entry.rest = raw.substr(p + 3 + len_width + start_width, impl_width);
    if (!read_number(raw.substr(p + 3, len_width), entry.length) ||
        !read_number(raw.substr(p + 3 + len_width, start_width), entry.start) ||
        entry.start + entry.length > record_data.size()) {
      error = "the directory cannot be edited";
      return {};
    }
    entries.push_back(entry);
  }
  if (entries.size() != record.fields.size()) {
    error = "the directory does not match the fields";
    return {};
  }
  const std::size_t indicators =
      record.leader.size() > 10 && record.leader[10] >= '0' && record.leader[10] <= '9'
          ? static_cast<std::size_t>(record.leader[10] - '0')
          : 2;
  std::string added;  // new fields' data, after the old data area
  for (const auto& edit : edits) {
    if (edit.what == marc_edit::kind::add_field) {
      // The new field's data goes at the end of the data area and its entry among the tags in order;
      // the start positions of the others stay, since they count from the base address.
      directory_entry entry;
      entry.tag = edit.tag;
      entry.start = record_data.size() + added.size();
      added.append(indicators, ' ');
      added += subfield_delimiter;
      added += edit.code;
      added += edit.value;
      added += field_terminator;
      entry.length = record_data.size() + added.size() - entry.start;
      entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(edit.field), entry);
      continue;
    }
    directory_entry& entry = entries[edit.field];
    if (!entry.edited) {
      entry.bytes.assign(record_data.substr(entry.start, entry.length));
      entry.edited = true;
    }
    std::string& field = entry.bytes;
    subfield_starts(field, starts);
    if (starts.size() != record.fields[edit.field].subfields.size() || field.empty()) {
      error = "the field's subfields do not match";
      return {};
    }
    const std::size_t end = field.back() == field_terminator ? field.size() - 1 : field.size();
    if (edit.what == marc_edit::kind::replace) {
      const std::size_t data_start =
          starts[edit.subfield] + 1 + record.fields[edit.field].subfields[edit.subfield].code.size();
      const std::size_t next = edit.subfield + 1 < starts.size() ? starts[edit.subfield + 1] : end;
      field.replace(data_start, next - data_start, edit.value);
    } else {
      const std::size_t at = edit.subfield < starts.size() ? starts[edit.subfield] : end;
      field.insert(at, subfield_delimiter + edit.code + edit.value);
    }
  }
  // An edited field keeps its place in the data area; the fields after it move by its change.
  for (const auto& entry : entries)
    if (entry.edited)
      moves.emplace_back(entry.start, static_cast<std::ptrdiff_t>(entry.bytes.size()) -
                                          static_cast<std::ptrdiff_t>(entry.length));
  std::sort(moves.begin(), moves.end());
  std::ptrdiff_t moved = 0;
  for (const auto& move : moves) moved += move.second;
  std::string out;
  out.reserve(raw.size() + added.size() + entry_size + 64);
  out.append(leader_size, ' ');
  for (const auto& entry : entries) {
    std::size_t field_start = entry.start;
    if (field_start < record_data.size())
      for (const auto& move : moves)
        if (move.first < entry.start)
          field_start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(field_start) + move.second);
    if (entry.start >= record_data.size())
      field_start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(field_start) + moved);
    out += entry.tag;
    if (!put_number(entry.edited ? entry.bytes.size() : entry.length, len_width, out) ||
        !put_number(field_start, start_width, out)) {
      error = "a field is too long for the directory";
      return {};
    }
    if (entry.rest.size() == impl_width)
      out += entry.rest;
    else
      out.append(impl_width, '0');
  }
  out += field_terminator;
  const std::size_t new_base = out.size();
  std::size_t at = 0;
  // The data area in its own order, edited fields in place.
  for (const auto& entry : entries)
    if (entry.edited) edited.push_back(&entry);
  std::sort(edited.begin(), edited.end(),
            [](const directory_entry* a, const directory_entry* b) { return a->start < b->start; });
  for (const directory_entry* entry : edited) {
    out.append(record_data.substr(at, entry->start - at));
    out += entry->bytes;
    at = entry->start + entry->length;
  }
  out.append(record_data.substr(at));
  out += added;
  if (terminated) out += record_terminator;
  std::string numbers;
  if (!put_number(out.size(), 5, numbers) || !put_number(new_base, 5, numbers)) {
    error = "the record is too long for ISO 2709";
    return {};
  }
  out.replace(0, 5, numbers, 0, 5);
  out.replace(5, 7, raw.substr(5, 7));
  out.replace(12, 5, numbers, 5, 5);
  out.replace(17, 7, raw.substr(17, 7));
  return out;
}

}  // namespace zzh
