// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/iso2709_parser.h"

#include <algorithm>

#include "records/formats/iso2709_layout.h"

namespace zzh {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Printable ASCII: the same byte in every character set records use, and nothing YAZ's reading
// treats as a separator.
bool is_plain(char c) { return c >= ' ' && c <= '~'; }

bool is_tag_byte(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Field text holds no separator but the delimiters of a data field, and no zero byte (YAZ keeps
// its text as C strings).
bool is_text_byte(char c) { return c != '\0' && c != field_terminator && c != record_terminator; }

// The first byte from at (before end) that is a separator or a zero byte, or end: the text of a
// field or subfield runs up to it. Bytes below the space are rare in text, so one comparison
// passes the others.
std::size_t scan_text(std::string_view record, std::size_t at, std::size_t end) {
  const char* bytes = record.data();
  for (; at < end; ++at) {
    if (static_cast<unsigned char>(bytes[at]) >= 0x20) continue;
    if (!is_text_byte(bytes[at]) || bytes[at] == subfield_delimiter) return at;
  }
  return end;
}

}  // namespace

std::size_t iso2709_record_length(std::string_view leader) {
  std::size_t length = 0;
  if (leader.size() < 5 || !read_number(leader.substr(0, 5), length)) return 0;
  return length;
}

bool parse_iso2709(std::string_view record, iso2709_structure& structure, const char** why) {
  const char* unused = nullptr;
  const char*& reason = why ? *why : unused;
  // The reason, then false: one place for every return of a record that is not regular.
  const auto irregular = [&reason](const char* text) {
    reason = text;
    return false;
  };
  structure.fields.clear();
  structure.subfields.clear();
  if (record.size() <= leader_size || iso2709_record_length(record) != record.size())
    return irregular("the record length in the leader is not the record's");
  if (record.back() != record_terminator) return irregular("no record terminator");
  for (std::size_t i = 0; i < leader_size; ++i)
    if (!is_plain(record[i])) return irregular("a leader byte that is not printable ASCII");
  // Two indicators and one-byte codes, as MARC21, UNIMARC and CNMARC have them; no
  // implementation-defined part in the directory entries.
  std::size_t base = 0;
  if (record[10] != '2' || record[11] != '2')
    return irregular("indicator count or identifier length other than 2");
  if (!read_number(record.substr(12, 5), base) || !is_digit(record[20]) || !is_digit(record[21]) ||
      record[22] != '0')
    return irregular("a base address or entry map that is not digits (or an implementation-defined part)");
  const std::size_t length_width = static_cast<std::size_t>(record[20] - '0');
  const std::size_t start_width = static_cast<std::size_t>(record[21] - '0');
  const std::size_t entry_size = 3 + length_width + start_width;
  if (length_width == 0 || start_width == 0 || base <= leader_size || base >= record.size() ||
      record[base - 1] != field_terminator || (base - 1 - leader_size) % entry_size != 0)
    return irregular("a directory that does not end at the base address");
  const std::size_t data_end = record.size() - 1;  // the record terminator
  // Fields lie one after another in most records; others are checked for shared bytes at the end.
  std::size_t laid_to = base;
  bool in_order = true;
  for (std::size_t entry = leader_size; entry < base - 1; entry += entry_size) {
    iso2709_field field;
    field.tag = {entry, 3};
    std::size_t length = 0;
    std::size_t start = 0;
    if (!is_tag_byte(record[entry]) || !is_tag_byte(record[entry + 1]) || !is_tag_byte(record[entry + 2]) ||
        !read_number(record.substr(entry + 3, length_width), length) ||
        !read_number(record.substr(entry + 3 + length_width, start_width), start))
      return irregular("a directory entry that is not a tag and digits");
    if (length == 0) return irregular("a directory entry of length 0");
    if (start > data_end - base || length > data_end - base - start)
      return irregular("a directory entry past the end of the record");
    const std::size_t at = base + start;
    const std::size_t end = at + length - 1;  // the field terminator
    if (record[end] != field_terminator) return irregular("a field without its terminator");
    field.bytes = {at, length};
    in_order = in_order && at >= laid_to;
    laid_to = at + length;
    field.control = record[entry] == '0' && record[entry + 1] == '0';
    if (field.control) {
      // YAZ remarks on a control field that is only its terminator.
      if (end == at) return irregular("an empty control field");
      if (scan_text(record, at, end) != end) return irregular("a separator or zero byte in a control field");
      field.data = {at, end - at};
      structure.fields.push_back(field);
      continue;
    }
    if (end - at < 2 || !is_plain(record[at]) || !is_plain(record[at + 1]))
      return irregular("a data field without two printable indicators");
    field.indicators = {at, 2};
    field.first = structure.subfields.size();
    std::size_t i = at + 2;
    if (i < end && record[i] != subfield_delimiter) return irregular("text before a data field's first subfield");
    while (i < end) {
      // record[i] is a delimiter; a code follows, then the data up to the next delimiter.
      const std::size_t code = i + 1;
      if (code >= end || !is_plain(record[code])) return irregular("a subfield without a printable code");
      const std::size_t next = scan_text(record, code + 1, end);
      if (next < end && record[next] != subfield_delimiter)
        return irregular("a separator or zero byte in a subfield");
      structure.subfields.push_back({{code, 1}, {code + 1, next - code - 1}});
      i = next;
    }
    field.count = structure.subfields.size() - field.first;
    structure.fields.push_back(field);
  }
  if (!in_order) {
    // Two entries that share bytes are one field read twice: an edit of one would change both.
    thread_local std::vector<byte_range> ranges;
    ranges.clear();
    for (const auto& field : structure.fields) ranges.push_back(field.bytes);
    std::sort(ranges.begin(), ranges.end(), [](const byte_range& a, const byte_range& b) { return a.at < b.at; });
    for (std::size_t i = 1; i < ranges.size(); ++i)
      if (ranges[i].at < ranges[i - 1].at + ranges[i - 1].size) return irregular("two directory entries that share bytes");
  }
  return true;
}

}  // namespace zzh
