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

// The leader's layout of the record: where its data area begins and how wide the directory's
// numbers are.
struct record_layout {
  std::size_t base_address = 0;
  std::size_t len_width = 0, start_width = 0, impl_width = 0;
  std::size_t entry_size = 0;
  bool terminated = false;       // the record ends with its terminator
  std::string_view record_data;  // the data area, without the record terminator
};

bool read_layout(std::string_view raw, record_layout& layout) {
  if (raw.size() < leader_size || !read_number(raw.substr(12, 5), layout.base_address) ||
      layout.base_address > raw.size() || layout.base_address < leader_size + 1 || raw[20] < '0' ||
      raw[20] > '9' || raw[21] < '0' || raw[21] > '9' || raw[22] < '0' || raw[22] > '9')
    return false;
  layout.len_width = static_cast<std::size_t>(raw[20] - '0');
  layout.start_width = static_cast<std::size_t>(raw[21] - '0');
  layout.impl_width = static_cast<std::size_t>(raw[22] - '0');
  layout.entry_size = 3 + layout.len_width + layout.start_width + layout.impl_width;
  layout.terminated = raw.back() == record_terminator;
  layout.record_data =
      raw.substr(layout.base_address, raw.size() - layout.base_address - (layout.terminated ? 1 : 0));
  return true;
}

// The record's directory entries, in order; false with error when they do not match its fields.
bool read_directory(const marc_record& record, const record_layout& layout, std::vector<directory_entry>& entries,
                    std::string& error) {
  const std::string_view raw = record.raw;
  if (record.regular) {
    // Read from this very directory when the record was read: its entries as they lie.
    for (const iso2709_field& field : record.structure.fields)
      entries.push_back(
          {field.tag.of(raw), field.bytes.size, field.bytes.at - layout.base_address, {}, false, {}});
  }
  for (std::size_t p = leader_size; !record.regular && p + layout.entry_size < layout.base_address;
       p += layout.entry_size) {
    directory_entry entry;
    entry.tag = raw.substr(p, 3);
    entry.rest = raw.substr(p + 3 + layout.len_width + layout.start_width, layout.impl_width);
    if (!read_number(raw.substr(p + 3, layout.len_width), entry.length) ||
        !read_number(raw.substr(p + 3 + layout.len_width, layout.start_width), entry.start) ||
        entry.start + entry.length > layout.record_data.size()) {
      error = "the directory cannot be edited";
      return false;
    }
    entries.push_back(entry);
  }
  if (entries.size() != record.fields.size()) {
    error = "the directory does not match the fields";
    return false;
  }
  return true;
}

// A new field's data at the end of the data area (after the fields added before it, in added) and
// its entry among the tags in order; the start positions of the others stay, since they count from
// the base address.
void add_field(const marc_record& record, const record_layout& layout, const marc_edit& edit,
               std::vector<directory_entry>& entries, std::string& added) {
  const std::size_t indicators =
      record.leader.size() > 10 && record.leader[10] >= '0' && record.leader[10] <= '9'
          ? static_cast<std::size_t>(record.leader[10] - '0')
          : 2;
  directory_entry entry;
  entry.tag = edit.tag;
  entry.start = layout.record_data.size() + added.size();
  added.append(indicators, ' ');
  added += subfield_delimiter;
  added += edit.code;
  added += edit.value;
  added += field_terminator;
  entry.length = layout.record_data.size() + added.size() - entry.start;
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(edit.field), entry);
}

// A subfield's value replaced, or a new subfield inserted, in the field's own bytes (copied into its
// entry at its first edit); false with error when the field's delimiters do not match its subfields.
bool edit_field(const marc_record& record, const record_layout& layout, const marc_edit& edit,
                directory_entry& entry, std::vector<std::size_t>& starts, std::string& error) {
  if (!entry.edited) {
    entry.bytes.assign(layout.record_data.substr(entry.start, entry.length));
    entry.edited = true;
  }
  std::string& field = entry.bytes;
  subfield_starts(field, starts);
  const auto& subfields = record.fields[edit.field].subfields;
  if (starts.size() != subfields.size() || field.empty()) {
    error = "the field's subfields do not match";
    return false;
  }
  const std::size_t end = field.back() == field_terminator ? field.size() - 1 : field.size();
  if (edit.what == marc_edit::kind::replace) {
    const std::size_t data_start = starts[edit.subfield] + 1 + subfields[edit.subfield].code.size();
    const std::size_t next = edit.subfield + 1 < starts.size() ? starts[edit.subfield + 1] : end;
    field.replace(data_start, next - data_start, edit.value);
  } else {
    const std::size_t at = edit.subfield < starts.size() ? starts[edit.subfield] : end;
    field.insert(at, subfield_delimiter + edit.code + edit.value);
  }
  return true;
}

// The directory with every entry's length and start as the edits leave them, after a blank leader:
// an edited field keeps its place in the data area, the fields after it move by its change, and
// added fields follow the old data area. False with error when a number outgrows its width.
bool write_directory(const std::vector<directory_entry>& entries, const record_layout& layout,
                     std::vector<std::pair<std::size_t, std::ptrdiff_t>>& moves, std::string& out,
                     std::string& error) {
  for (const auto& entry : entries)
    if (entry.edited)
      moves.emplace_back(entry.start, static_cast<std::ptrdiff_t>(entry.bytes.size()) -
                                          static_cast<std::ptrdiff_t>(entry.length));
  std::sort(moves.begin(), moves.end());
  std::ptrdiff_t moved = 0;
  for (const auto& move : moves) moved += move.second;
  out.append(leader_size, ' ');
  for (const auto& entry : entries) {
    std::size_t field_start = entry.start;
    if (field_start < layout.record_data.size())
      for (const auto& move : moves)
        if (move.first < entry.start)
          field_start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(field_start) + move.second);
    if (entry.start >= layout.record_data.size())
      field_start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(field_start) + moved);
    out += entry.tag;
    if (!put_number(entry.edited ? entry.bytes.size() : entry.length, layout.len_width, out) ||
        !put_number(field_start, layout.start_width, out)) {
      error = "a field is too long for the directory";
      return false;
    }
    if (entry.rest.size() == layout.impl_width)
      out += entry.rest;
    else
      out.append(layout.impl_width, '0');
  }
  out += field_terminator;
  return true;
}

// The data area in its own order, edited fields in place, then the added fields.
void write_data_area(const std::vector<directory_entry>& entries, const record_layout& layout,
                     const std::string& added, std::vector<const directory_entry*>& edited, std::string& out) {
  std::size_t at = 0;
  for (const auto& entry : entries)
    if (entry.edited) edited.push_back(&entry);
  std::sort(edited.begin(), edited.end(),
            [](const directory_entry* a, const directory_entry* b) { return a->start < b->start; });
  for (const directory_entry* entry : edited) {
    out.append(layout.record_data.substr(at, entry->start - at));
    out += entry->bytes;
    at = entry->start + entry->length;
  }
  out.append(layout.record_data.substr(at));
  out += added;
  if (layout.terminated) out += record_terminator;
}

// The leader: the record's bytes but its length and base address, which are written anew.
bool write_leader(std::string_view raw, std::size_t base_address, std::string& out, std::string& error) {
  std::string numbers;
  if (!put_number(out.size(), 5, numbers) || !put_number(base_address, 5, numbers)) {
    error = "the record is too long for ISO 2709";
    return false;
  }
  out.replace(0, 5, numbers, 0, 5);
  out.replace(5, 7, raw.substr(5, 7));
  out.replace(12, 5, numbers, 5, 5);
  out.replace(17, 7, raw.substr(17, 7));
  return true;
}

}  // namespace

std::string edit_iso2709(const marc_record& record, const std::vector<marc_edit>& edits, std::string& error) {
  record_layout layout;
  if (!read_layout(record.raw, layout)) {
    error = "the leader cannot be edited";
    return {};
  }
  // Kept from record to record on each thread, so that a run does not allocate them per record.
  thread_local std::vector<directory_entry> entries;
  thread_local std::vector<std::size_t> starts;
  thread_local std::vector<std::pair<std::size_t, std::ptrdiff_t>> moves;  // old start, change of length
  thread_local std::vector<const directory_entry*> edited;
  entries.clear();
  moves.clear();
  edited.clear();
  if (!read_directory(record, layout, entries, error)) return {};
  std::string added;  // new fields' data, after the old data area
  for (const auto& edit : edits) {
    if (edit.what == marc_edit::kind::add_field)
      add_field(record, layout, edit, entries, added);
    else if (!edit_field(record, layout, edit, entries[edit.field], starts, error))
      return {};
  }
  std::string out;
  out.reserve(record.raw.size() + added.size() + layout.entry_size + 64);
  if (!write_directory(entries, layout, moves, out, error)) return {};
  const std::size_t new_base = out.size();
  write_data_area(entries, layout, added, edited, out);
  if (!write_leader(record.raw, new_base, out, error)) return {};
  return out;
}

}  // namespace zzh
