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

// The leader's layout: two indicators and one-byte codes, as MARC21, UNIMARC and CNMARC have them,
// no implementation-defined part in the directory entries, and a directory that ends at the base
// address. What is irregular about it, or nullptr.
const char* read_leader(std::string_view record, std::size_t& base, std::size_t& length_width,
                        std::size_t& start_width) {
  if (record.size() <= leader_size || iso2709_record_length(record) != record.size())
    return "the record length in the leader is not the record's";
  if (record.back() != record_terminator) return "no record terminator";
  for (std::size_t i = 0; i < leader_size; ++i)
    if (!is_plain(record[i])) return "a leader byte that is not printable ASCII";
  if (record[10] != '2' || record[11] != '2') return "indicator count or identifier length other than 2";
  if (!read_number(record.substr(12, 5), base) || !is_digit(record[20]) || !is_digit(record[21]) ||
      record[22] != '0')
    return "a base address or entry map that is not digits (or an implementation-defined part)";
  length_width = static_cast<std::size_t>(record[20] - '0');
  start_width = static_cast<std::size_t>(record[21] - '0');
  const std::size_t entry_size = 3 + length_width + start_width;
  if (length_width == 0 || start_width == 0 || base <= leader_size || base >= record.size() ||
      record[base - 1] != field_terminator || (base - 1 - leader_size) % entry_size != 0)
    return "a directory that does not end at the base address";
  return nullptr;
}

// The indicators and subfields of the data field at [at, end], end its terminator, appended to
// structure. What is irregular about them, or nullptr.
const char* read_data_field(std::string_view record, std::size_t at, std::size_t end, iso2709_field& field,
                            iso2709_structure& structure) {
  if (end - at < 2 || !is_plain(record[at]) || !is_plain(record[at + 1]))
    return "a data field without two printable indicators";
  field.indicators = {at, 2};
  field.first = structure.subfields.size();
  std::size_t i = at + 2;
  if (i < end && record[i] != subfield_delimiter) return "text before a data field's first subfield";
  while (i < end) {
    // record[i] is a delimiter; a code follows, then the data up to the next delimiter.
    const std::size_t code = i + 1;
    if (code >= end || !is_plain(record[code])) return "a subfield without a printable code";
    const std::size_t next = scan_text(record, code + 1, end);
    if (next < end && record[next] != subfield_delimiter) return "a separator or zero byte in a subfield";
    structure.subfields.push_back({{code, 1}, {code + 1, next - code - 1}});
    i = next;
  }
  field.count = structure.subfields.size() - field.first;
  return nullptr;
}

// Whether two entries share bytes: they are one field read twice, and an edit of one would change
// both.
bool share_bytes(const iso2709_structure& structure) {
  thread_local std::vector<byte_range> ranges;
  ranges.clear();
  for (const auto& field : structure.fields) ranges.push_back(field.bytes);
  std::sort(ranges.begin(), ranges.end(),
            [](const byte_range& a, const byte_range& b) { return a.at < b.at; });
  for (std::size_t i = 1; i < ranges.size(); ++i)
    if (ranges[i].at < ranges[i - 1].at + ranges[i - 1].size) return true;
  return false;
}

// The directory's entries and their fields read into structure, entry after entry.
class directory_reader {
 public:
  directory_reader(std::string_view record, std::size_t base, std::size_t length_width,
                   std::size_t start_width)
      : m_record(record),
        m_base(base),
        m_length_width(length_width),
        m_start_width(start_width),
        m_laid_to(base) {}

  // What is irregular about the entry at `entry` or its field, or nullptr; the field appended.
  const char* read(std::size_t entry, iso2709_structure& structure) {
    const std::string_view record = m_record;
    iso2709_field field;
    field.tag = {entry, 3};
    std::size_t length = 0;
    std::size_t start = 0;
    if (!is_tag_byte(record[entry]) || !is_tag_byte(record[entry + 1]) || !is_tag_byte(record[entry + 2]) ||
        !read_number(record.substr(entry + 3, m_length_width), length) ||
        !read_number(record.substr(entry + 3 + m_length_width, m_start_width), start))
      return "a directory entry that is not a tag and digits";
    if (length == 0) return "a directory entry of length 0";
    const std::size_t data_end = record.size() - 1;  // the record terminator
    if (start > data_end - m_base || length > data_end - m_base - start)
      return "a directory entry past the end of the record";
    const std::size_t at = m_base + start;
    const std::size_t end = at + length - 1;  // the field terminator
    if (record[end] != field_terminator) return "a field without its terminator";
    field.bytes = {at, length};
    m_in_order = m_in_order && at >= m_laid_to;
    m_laid_to = at + length;
    field.control = record[entry] == '0' && record[entry + 1] == '0';
    if (field.control) {
      // YAZ remarks on a control field that is only its terminator.
      if (end == at) return "an empty control field";
      if (scan_text(record, at, end) != end) return "a separator or zero byte in a control field";
      field.data = {at, end - at};
    } else if (const char* irregular = read_data_field(record, at, end, field, structure)) {
      return irregular;
    }
    structure.fields.push_back(field);
    return nullptr;
  }

  // Fields lie one after another in most records; others are checked for shared bytes at the end.
  bool in_order() const { return m_in_order; }

 private:
  std::string_view m_record;
  std::size_t m_base, m_length_width, m_start_width;
  std::size_t m_laid_to;
  bool m_in_order = true;
};

}  // namespace

std::size_t iso2709_record_length(std::string_view leader) {
  std::size_t length = 0;
  if (leader.size() < 5 || !read_number(leader.substr(0, 5), length)) return 0;
  return length;
}

bool parse_iso2709(std::string_view record, iso2709_structure& structure, const char** why) {
  structure.fields.clear();
  structure.subfields.clear();
  const char* irregular = nullptr;
  std::size_t base = 0, length_width = 0, start_width = 0;
  irregular = read_leader(record, base, length_width, start_width);
  if (!irregular) {
    directory_reader directory(record, base, length_width, start_width);
    const std::size_t entry_size = 3 + length_width + start_width;
    for (std::size_t entry = leader_size; !irregular && entry < base - 1; entry += entry_size)
      irregular = directory.read(entry, structure);
    if (!irregular && !directory.in_order() && share_bytes(structure))
      irregular = "two directory entries that share bytes";
  }
  if (irregular && why) *why = irregular;
  return !irregular;
}

}  // namespace zzh
