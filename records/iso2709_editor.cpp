// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/iso2709_editor.h"

#include <algorithm>
#include <string_view>

namespace zzh {

namespace {

// ISO 2709 layout, as YAZ reads it:
//   leader   0-4  record length        10 indicator count    11 identifier length (delimiter + code)
//           12-16 base address of data 20 length-of-field length  21 start-position length
//           22    implementation-defined length
//   directory from 24: per field tag(3) + length + start (relative to the base address) + impl,
//           ended by the field terminator at base - 1; the data area ends with the record terminator.
constexpr char subfield_delimiter = '\x1F';
constexpr char field_terminator = '\x1E';
constexpr char record_terminator = '\x1D';
constexpr std::size_t leader_size = 24;

bool read_number(std::string_view as_digits, std::size_t& number) {
  number = 0;
  if (as_digits.empty()) return false;
  for (const char c : as_digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

bool put_number(std::size_t number, std::size_t li_width, std::string& ls_out) {
  char lc_digits[24];
  std::size_t li_digits = 0;
  do {
    lc_digits[li_digits++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0);
  if (li_digits > li_width) return false;
  ls_out.append(li_width - li_digits, '0');
  while (li_digits > 0) ls_out += lc_digits[--li_digits];
  return true;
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
std::vector<std::size_t> subfield_starts(std::string_view as_field) {
  std::vector<std::size_t> lo_starts;
  for (std::size_t i = 0; i < as_field.size(); ++i)
    if (as_field[i] == subfield_delimiter) lo_starts.push_back(i);
  return lo_starts;
}

}  // namespace

std::string edit_iso2709(const marc_record& record, const std::vector<marc_edit>& edits,
                         std::string& ls_error) {
  const std::string_view ls_raw = record.raw;
  std::size_t li_base = 0;
  if (ls_raw.size() < leader_size || !read_number(ls_raw.substr(12, 5), li_base) || li_base > ls_raw.size() ||
      li_base < leader_size + 1 || ls_raw[20] < '0' || ls_raw[20] > '9' || ls_raw[21] < '0' ||
      ls_raw[21] > '9' || ls_raw[22] < '0' || ls_raw[22] > '9') {
    ls_error = "the leader cannot be edited";
    return {};
  }
  const std::size_t li_len_width = static_cast<std::size_t>(ls_raw[20] - '0');
  const std::size_t li_start_width = static_cast<std::size_t>(ls_raw[21] - '0');
  const std::size_t li_impl_width = static_cast<std::size_t>(ls_raw[22] - '0');
  const std::size_t li_entry = 3 + li_len_width + li_start_width + li_impl_width;
  const bool lb_terminated = ls_raw.back() == record_terminator;
  const std::string_view ls_data = ls_raw.substr(li_base, ls_raw.size() - li_base - (lb_terminated ? 1 : 0));
  std::vector<directory_entry> lo_entries;
  lo_entries.reserve(record.fields.size() + 1);
  for (std::size_t p = leader_size; p + li_entry < li_base; p += li_entry) {
    directory_entry lo_entry;
    lo_entry.tag = ls_raw.substr(p, 3);
    lo_entry.rest = ls_raw.substr(p + 3 + li_len_width + li_start_width, li_impl_width);
    if (!read_number(ls_raw.substr(p + 3, li_len_width), lo_entry.length) ||
        !read_number(ls_raw.substr(p + 3 + li_len_width, li_start_width), lo_entry.start) ||
        lo_entry.start + lo_entry.length > ls_data.size()) {
      ls_error = "the directory cannot be edited";
      return {};
    }
    lo_entries.push_back(lo_entry);
  }
  if (lo_entries.size() != record.fields.size()) {
    ls_error = "the directory does not match the fields";
    return {};
  }
  const std::size_t li_indicators =
      record.leader.size() > 10 && record.leader[10] >= '0' && record.leader[10] <= '9'
          ? static_cast<std::size_t>(record.leader[10] - '0')
          : 2;
  std::string ls_added;  // new fields' data, after the old data area
  for (const auto& lo_edit : edits) {
    if (lo_edit.what == marc_edit::kind::add_field) {
      // The new field's data goes at the end of the data area and its entry among the tags in order;
      // the start positions of the others stay, since they count from the base address.
      directory_entry lo_entry;
      lo_entry.tag = lo_edit.tag;
      lo_entry.start = ls_data.size() + ls_added.size();
      ls_added.append(li_indicators, ' ');
      ls_added += subfield_delimiter;
      ls_added += lo_edit.code;
      ls_added += lo_edit.value;
      ls_added += field_terminator;
      lo_entry.length = ls_data.size() + ls_added.size() - lo_entry.start;
      lo_entries.insert(lo_entries.begin() + static_cast<std::ptrdiff_t>(lo_edit.field), lo_entry);
      continue;
    }
    directory_entry& lo_entry = lo_entries[lo_edit.field];
    if (!lo_entry.edited) {
      lo_entry.bytes.assign(ls_data.substr(lo_entry.start, lo_entry.length));
      lo_entry.edited = true;
    }
    std::string& ls_field = lo_entry.bytes;
    const auto lo_starts = subfield_starts(ls_field);
    if (lo_starts.size() != record.fields[lo_edit.field].subfields.size() || ls_field.empty()) {
      ls_error = "the field's subfields do not match";
      return {};
    }
    const std::size_t li_end = ls_field.back() == field_terminator ? ls_field.size() - 1 : ls_field.size();
    if (lo_edit.what == marc_edit::kind::replace) {
      const std::size_t li_data = lo_starts[lo_edit.subfield] + 1 +
                                  record.fields[lo_edit.field].subfields[lo_edit.subfield].code.size();
      const std::size_t li_next =
          lo_edit.subfield + 1 < lo_starts.size() ? lo_starts[lo_edit.subfield + 1] : li_end;
      ls_field.replace(li_data, li_next - li_data, lo_edit.value);
    } else {
      const std::size_t li_at = lo_edit.subfield < lo_starts.size() ? lo_starts[lo_edit.subfield] : li_end;
      ls_field.insert(li_at, subfield_delimiter + lo_edit.code + lo_edit.value);
    }
  }
  // An edited field keeps its place in the data area; the fields after it move by its change.
  std::vector<std::pair<std::size_t, std::ptrdiff_t>> lo_moves;  // old start, change of length
  for (const auto& lo_entry : lo_entries)
    if (lo_entry.edited)
      lo_moves.emplace_back(lo_entry.start, static_cast<std::ptrdiff_t>(lo_entry.bytes.size()) -
                                                static_cast<std::ptrdiff_t>(lo_entry.length));
  std::sort(lo_moves.begin(), lo_moves.end());
  std::ptrdiff_t li_moved = 0;
  for (const auto& lo_move : lo_moves) li_moved += lo_move.second;
  std::string ls_out;
  ls_out.reserve(ls_raw.size() + ls_added.size() + li_entry + 64);
  ls_out.append(leader_size, ' ');
  for (const auto& lo_entry : lo_entries) {
    std::size_t li_start = lo_entry.start;
    if (li_start < ls_data.size())
      for (const auto& lo_move : lo_moves)
        if (lo_move.first < lo_entry.start)
          li_start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(li_start) + lo_move.second);
    if (lo_entry.start >= ls_data.size())
      li_start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(li_start) + li_moved);
    ls_out += lo_entry.tag;
    if (!put_number(lo_entry.edited ? lo_entry.bytes.size() : lo_entry.length, li_len_width, ls_out) ||
        !put_number(li_start, li_start_width, ls_out)) {
      ls_error = "a field is too long for the directory";
      return {};
    }
    if (lo_entry.rest.size() == li_impl_width)
      ls_out += lo_entry.rest;
    else
      ls_out.append(li_impl_width, '0');
  }
  ls_out += field_terminator;
  const std::size_t li_new_base = ls_out.size();
  std::size_t li_at = 0;
  // The data area in its own order, edited fields in place.
  std::vector<const directory_entry*> lo_edited;
  for (const auto& lo_entry : lo_entries)
    if (lo_entry.edited) lo_edited.push_back(&lo_entry);
  std::sort(lo_edited.begin(), lo_edited.end(),
            [](const directory_entry* a, const directory_entry* b) { return a->start < b->start; });
  for (const directory_entry* lp_entry : lo_edited) {
    ls_out.append(ls_data.substr(li_at, lp_entry->start - li_at));
    ls_out += lp_entry->bytes;
    li_at = lp_entry->start + lp_entry->length;
  }
  ls_out.append(ls_data.substr(li_at));
  ls_out += ls_added;
  if (lb_terminated) ls_out += record_terminator;
  std::string ls_numbers;
  if (!put_number(ls_out.size(), 5, ls_numbers) || !put_number(li_new_base, 5, ls_numbers)) {
    ls_error = "the record is too long for ISO 2709";
    return {};
  }
  ls_out.replace(0, 5, ls_numbers, 0, 5);
  ls_out.replace(5, 7, ls_raw.substr(5, 7));
  ls_out.replace(12, 5, ls_numbers, 5, 5);
  ls_out.replace(17, 7, ls_raw.substr(17, 7));
  return ls_out;
}

}  // namespace zzh
