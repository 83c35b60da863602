// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/marc_writer.h"

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <algorithm>
#include <pugixml.hpp>

#include "records/xml_name.h"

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

// Decimal digits only. An empty text is refused, so a directory whose length or start position has
// width 0 cannot be read. There is no overflow check: callers pass at most 9 digits, the most a
// one-digit width in the leader can give.
bool read_number(std::string_view as_digits, std::size_t& number) {
  number = 0;
  if (as_digits.empty()) return false;
  for (const char c : as_digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<std::size_t>(c - '0');
  }
  return true;
}

// Appends the number padded with zeros to the given width: 42 in width 5 gives "00042". A number
// with more digits than the width, such as 100000 in 5, gives false and leaves ls_out as it was.
bool put_number(std::size_t number, std::size_t li_width, std::string& ls_out) {
  char lc_digits[24];
  std::size_t li_digits = 0;
  // The digits come out lowest first and are appended in reverse below. The do-while makes 0 give
  // one digit instead of none.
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
  // A view into record.raw, or into the edit's tag for an added field, so both must outlive the
  // entry.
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

// Used for element text and for attribute values, hence the double quote. The apostrophe can stay
// because the attributes written here are enclosed in double quotes. Text that is already escaped
// would be escaped a second time.
std::string xml_escaped(std::string_view as_text) {
  std::string ls_out;
  for (const char c : as_text) {
    switch (c) {
      case '&':
        ls_out += "&amp;";
        break;
      case '<':
        ls_out += "&lt;";
        break;
      case '>':
        ls_out += "&gt;";
        break;
      case '"':
        ls_out += "&quot;";
        break;
      default:
        ls_out += c;
    }
  }
  return ls_out;
}

}  // namespace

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

// Builds a new record beside the old one: a blank leader, the directory with new lengths and
// starts, the data area with the edited fields swapped in, the added fields, then the numbers of
// the leader. When an edit is refused it returns "" and sets ls_error; record itself is not
// changed.
std::string edit_iso2709(const marc_record& record, const std::vector<marc_edit>& edits,
                         std::string& ls_error) {
  const std::string_view ls_raw = record.raw;
  std::size_t li_base = 0;
  // The size is tested first because the other conditions read inside the leader. The base address
  // must leave room for at least the directory's terminator after the leader, and the three widths
  // must be digits since they are turned into numbers below.
  if (ls_raw.size() < leader_size || !read_number(ls_raw.substr(12, 5), li_base) || li_base > ls_raw.size() ||
      li_base < leader_size + 1 || ls_raw[20] < '0' || ls_raw[20] > '9' || ls_raw[21] < '0' ||
      ls_raw[21] > '9' || ls_raw[22] < '0' || ls_raw[22] > '9') {
    ls_error = "the leader cannot be edited";
    return {};
  }
  const std::size_t li_len_width = static_cast<std::size_t>(ls_raw[20] - '0');
  const std::size_t li_start_width = static_cast<std::size_t>(ls_raw[21] - '0');
  const std::size_t li_impl_width = static_cast<std::size_t>(ls_raw[22] - '0');
  // Widths 4, 5 and 0 give the usual entry of 3 + 4 + 5 + 0 = 12 bytes.
  const std::size_t li_entry = 3 + li_len_width + li_start_width + li_impl_width;
  // The record terminator is kept out of ls_data so that added fields can go before it; it is put
  // back at the end if the record had one.
  const bool lb_terminated = ls_raw.back() == record_terminator;
  const std::string_view ls_data = ls_raw.substr(li_base, ls_raw.size() - li_base - (lb_terminated ? 1 : 0));
  std::vector<directory_entry> lo_entries;
  lo_entries.reserve(record.fields.size() + 1);
  // The strict comparison keeps the terminator at base - 1 from being read as part of an entry.
  // With base 49 and entries of 12 bytes, p = 24 and p = 36 are read (48 < 49) and p = 48 ends the
  // loop.
  for (std::size_t p = leader_size; p + li_entry < li_base; p += li_entry) {
    directory_entry lo_entry;
    lo_entry.tag = ls_raw.substr(p, 3);
    lo_entry.rest = ls_raw.substr(p + 3 + li_len_width + li_start_width, li_impl_width);
    // The range check lets the substr calls below cut fields out of ls_data without testing again.
    if (!read_number(ls_raw.substr(p + 3, li_len_width), lo_entry.length) ||
        !read_number(ls_raw.substr(p + 3 + li_len_width, li_start_width), lo_entry.start) ||
        lo_entry.start + lo_entry.length > ls_data.size()) {
      ls_error = "the directory cannot be edited";
      return {};
    }
    lo_entries.push_back(lo_entry);
  }
  // Edits name fields by their index in record.fields, and the same index is used in lo_entries,
  // so the two lists must correspond one to one.
  if (lo_entries.size() != record.fields.size()) {
    ls_error = "the directory does not match the fields";
    return {};
  }
  // The number of blanks a new field starts with, from leader position 10; 2 when that is not a
  // digit.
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
      // Starts count from the base address, as for the old fields. With 100 bytes of old data the
      // first added field starts at 100, and if it takes 8 bytes the next one starts at 108.
      lo_entry.start = ls_data.size() + ls_added.size();
      ls_added.append(li_indicators, ' ');
      ls_added += subfield_delimiter;
      ls_added += lo_edit.code;
      ls_added += lo_edit.value;
      ls_added += field_terminator;
      // The length covers indicators and terminator: two blanks, delimiter, code "a", value "X1"
      // and terminator make 2 + 1 + 1 + 2 + 1 = 7.
      lo_entry.length = ls_data.size() + ls_added.size() - lo_entry.start;
      lo_entries.insert(lo_entries.begin() + static_cast<std::ptrdiff_t>(lo_edit.field), lo_entry);
      continue;
    }
    directory_entry& lo_entry = lo_entries[lo_edit.field];
    // The first edit of a field copies its bytes out of the record; later edits of the same field
    // work on that copy, so their changes add up.
    if (!lo_entry.edited) {
      lo_entry.bytes.assign(ls_data.substr(lo_entry.start, lo_entry.length));
      lo_entry.edited = true;
    }
    std::string& ls_field = lo_entry.bytes;
    // Searched anew for each edit, since an earlier edit of this field may have moved the
    // delimiters.
    const auto lo_starts = subfield_starts(ls_field);
    // Makes the subfield indexes valid for lo_starts. A replace whose value holds no delimiter
    // leaves the count as it was, so several can follow one another on a field.
    if (lo_starts.size() != record.fields[lo_edit.field].subfields.size() || ls_field.empty()) {
      ls_error = "the field's subfields do not match";
      return {};
    }
    // The end of the last subfield's data, before the terminator if the field has one, so that
    // appended text stays inside the field.
    const std::size_t li_end = ls_field.back() == field_terminator ? ls_field.size() - 1 : ls_field.size();
    if (lo_edit.what == marc_edit::kind::replace) {
      // Skips the delimiter and the code, and replaces up to the next delimiter or the end. In two
      // indicators, delimiter, "aOld", delimiter, "bX", the delimiters are at 2 and 7, so
      // replacing subfield 0 changes bytes 4 to 6.
      const std::size_t li_data = lo_starts[lo_edit.subfield] + 1 +
                                  record.fields[lo_edit.field].subfields[lo_edit.subfield].code.size();
      const std::size_t li_next =
          lo_edit.subfield + 1 < lo_starts.size() ? lo_starts[lo_edit.subfield + 1] : li_end;
      ls_field.replace(li_data, li_next - li_data, lo_edit.value);
    } else {
      // An index equal to the subfield count means after the last subfield.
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
  // The total change of the old data area, by which the added fields behind it move.
  std::ptrdiff_t li_moved = 0;
  for (const auto& lo_move : lo_moves) li_moved += lo_move.second;
  std::string ls_out;
  ls_out.reserve(ls_raw.size() + ls_added.size() + li_entry + 64);
  // Holds the leader's place: the record length and the base address are known only once the rest
  // is written.
  ls_out.append(leader_size, ' ');
  for (const auto& lo_entry : lo_entries) {
    std::size_t li_start = lo_entry.start;
    // An old field moves by the changes of the edited fields that started before it, compared by
    // old starts. If fields start at 0, 20 and 35 and the second grows by 4, the new starts are 0,
    // 20 and 39. The strict comparison leaves an edited field at its own start.
    if (li_start < ls_data.size())
      for (const auto& lo_move : lo_moves)
        if (lo_move.first < lo_entry.start)
          li_start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(li_start) + lo_move.second);
    // An added field starts at or after the end of the old data, so it moves by the total: 50
    // becomes 54 when the edits add 4 bytes.
    if (lo_entry.start >= ls_data.size())
      li_start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(li_start) + li_moved);
    ls_out += lo_entry.tag;
    // A number that does not fit its column ends the edit, since cutting it would make the entry
    // point at the wrong bytes: a field of 10000 bytes cannot be described with a length width of
    // 4.
    if (!put_number(lo_entry.edited ? lo_entry.bytes.size() : lo_entry.length, li_len_width, ls_out) ||
        !put_number(li_start, li_start_width, ls_out)) {
      ls_error = "a field is too long for the directory";
      return {};
    }
    // An added field has no implementation-defined part to copy and gets zeros, which keeps the
    // entries equally wide.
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
  // The directory need not list fields in the order of their data, so the edited ones are sorted
  // by old start before the data area is copied from front to back.
  std::sort(lo_edited.begin(), lo_edited.end(),
            [](const directory_entry* a, const directory_entry* b) { return a->start < b->start; });
  for (const directory_entry* lp_entry : lo_edited) {
    // Copies what lies between two edited fields byte for byte, including bytes that no directory
    // entry covers.
    ls_out.append(ls_data.substr(li_at, lp_entry->start - li_at));
    ls_out += lp_entry->bytes;
    li_at = lp_entry->start + lp_entry->length;
  }
  ls_out.append(ls_data.substr(li_at));
  ls_out += ls_added;
  if (lb_terminated) ls_out += record_terminator;
  std::string ls_numbers;
  // The leader has 5 digits for each of these, so a record of 99999 bytes still fits and one of
  // 100000 is refused.
  if (!put_number(ls_out.size(), 5, ls_numbers) || !put_number(li_new_base, 5, ls_numbers)) {
    ls_error = "the record is too long for ISO 2709";
    return {};
  }
  // The four replacements fill the 24 bytes exactly (5 + 7 + 5 + 7), each with as many bytes as it
  // takes out, so nothing behind the leader shifts. Positions 5 to 11 and 17 to 23 come from the
  // old leader.
  ls_out.replace(0, 5, ls_numbers, 0, 5);
  ls_out.replace(5, 7, ls_raw.substr(5, 7));
  ls_out.replace(12, 5, ls_numbers, 5, 5);
  ls_out.replace(17, 7, ls_raw.substr(17, 7));
  return ls_out;
}

// Uses the parsed tree only to find places in the text. Edits are collected as changes of the
// original bytes and carried out together in result(), so what no change covers is copied as it
// was.
struct marc_xml_editor::impl {
  // At offset, erase bytes are taken out and insert is put in. Offsets count in the original text,
  // which stays as it is, so adding one change does not shift the others.
  struct change {
    std::size_t offset;
    std::size_t erase;
    std::string insert;
  };
  // The caller's document, not a copy: it must stay alive until the last call of result().
  std::string_view text;
  // The tree's names and values point into this buffer, so it must not change while doc is in use;
  // declared before doc, it is destroyed after it.
  std::string buffer;  // pugixml parses in place
  pugi::xml_document doc;
  // In document order, so that the record with position n is at n - 1.
  std::vector<pugi::xml_node> records;
  std::vector<change> changes;

  // Looks for records at any depth, such as inside a collection, but does not descend into a
  // record once found. An empty node ends the loop at once.
  void collect(pugi::xml_node node) {
    for (; node; node = node.next_sibling()) {
      if (node.type() != pugi::node_element) continue;
      if (local_name(node.name()) == "record") {
        records.push_back(node);
      } else {
        collect(node.first_child());
      }
    }
  }

  // offset_debug() of an element is where its name begins, so the '<' is one byte earlier.
  std::size_t start_of(pugi::xml_node node) const {
    return static_cast<std::size_t>(node.offset_debug()) - 1;
  }

  // The end of an element's start tag (just after '>'), skipping quoted attribute values.
  std::size_t start_tag_end(pugi::xml_node node) const {
    // A '>' inside a quoted attribute value is legal XML and does not end the tag, as in
    // note="a>b".
    char lc_quote = 0;
    for (std::size_t i = start_of(node) + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (lc_quote) {
        if (c == lc_quote) lc_quote = 0;
      } else if (c == '"' || c == '\'') {
        lc_quote = c;
      } else if (c == '>') {
        return i + 1;
      }
    }
    return text.size();
  }

  bool self_closing(pugi::xml_node node) const {
    const std::size_t li_end = start_tag_end(node);
    // In "<x/>" the tag ends at 4 and the slash is at 2.
    return li_end >= 2 && text[li_end - 2] == '/';
  }

  // The start of the element's end tag: counts the tags of the (well-formed) content until the
  // element's own end tag; comments, CDATA and processing instructions are skipped whole.
  std::size_t end_tag_start(pugi::xml_node node) const {
    // The element must not be self-closing, or the search would run on into what follows it;
    // end_of and set_content test that first.
    std::size_t i = start_tag_end(node);
    int li_depth = 1;
    while (i < text.size()) {
      const auto li_lt = text.find('<', i);
      if (li_lt == std::string_view::npos) break;
      const std::string_view ls_at = text.substr(li_lt);
      // A '<' or a tag inside a comment, CDATA section or processing instruction is not markup,
      // and counting it would put the depth wrong.
      if (ls_at.starts_with("<!--")) {
        i = text.find("-->", li_lt);
        i = i == std::string_view::npos ? text.size() : i + 3;
      } else if (ls_at.starts_with("<![CDATA[")) {
        i = text.find("]]>", li_lt);
        i = i == std::string_view::npos ? text.size() : i + 3;
      } else if (ls_at.starts_with("<?")) {
        i = text.find("?>", li_lt);
        i = i == std::string_view::npos ? text.size() : i + 2;
      } else if (ls_at.starts_with("</")) {
        // In <a><b/><c></c></a>, searched for a, the depth starts at 1, stays there at b, is 2
        // after <c>, 1 after </c> and 0 at </a>, whose position is returned.
        if (--li_depth == 0) return li_lt;
        i = text.find('>', li_lt);
        i = i == std::string_view::npos ? text.size() : i + 1;
      } else {
        char lc_quote = 0;
        std::size_t j = li_lt + 1;
        for (; j < text.size(); ++j) {
          const char c = text[j];
          if (lc_quote) {
            if (c == lc_quote) lc_quote = 0;
          } else if (c == '"' || c == '\'') {
            lc_quote = c;
          } else if (c == '>') {
            break;
          }
        }
        // A self-closing tag has no end tag to match, so it does not raise the depth.
        if (j < text.size() && text[j - 1] != '/') ++li_depth;
        i = j + 1;
      }
    }
    return text.size();
  }

  std::size_t end_of(pugi::xml_node node) const {
    if (self_closing(node)) return start_tag_end(node);
    const auto li_end_tag = end_tag_start(node);
    // Searches for the '>' instead of counting the name's length, since XML allows white space
    // before it, as in "</a >".
    const auto li_gt = text.find('>', li_end_tag);
    return li_gt == std::string_view::npos ? text.size() : li_gt + 1;
  }

  // The white space just before an element (its indentation), "" when there is none.
  std::string indentation(pugi::xml_node node) const {
    std::size_t li_start = start_of(node);
    std::size_t i = li_start;
    while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n' || text[i - 1] == '\r'))
      --i;
    return std::string(text.substr(i, li_start - i));
  }

  // The content goes in as it is, so values must be escaped before. What stood between the tags is
  // replaced as a whole, nested markup included.
  void set_content(pugi::xml_node node, const std::string& as_qname, const std::string& as_content) {
    if (self_closing(node)) {
      const std::size_t li_end = start_tag_end(node);
      // Turns the "/>" into a start tag's end, the content and an end tag: <subfield code="a"/>
      // with X becomes <subfield code="a">X</subfield>.
      changes.push_back({li_end - 2, 2, ">" + as_content + "</" + as_qname + ">"});
    } else {
      const std::size_t li_from = start_tag_end(node);
      changes.push_back({li_from, end_tag_start(node) - li_from, as_content});
    }
  }
};

marc_xml_editor::marc_xml_editor(std::string_view as_document) : m_impl(std::make_unique<impl>()) {
  m_impl->text = as_document;
  m_impl->buffer = std::string(as_document);
  // Parsed as UTF-8 bytes whatever the declared character set, so offsets are byte offsets; names and
  // the numbers written are ASCII in every encoding used for records.
  m_impl->doc.load_buffer_inplace(m_impl->buffer.data(), m_impl->buffer.size(),
                                  pugi::parse_default | pugi::parse_comments | pugi::parse_pi,
                                  pugi::encoding_utf8);
  m_impl->collect(m_impl->doc.first_child());
}

marc_xml_editor::~marc_xml_editor() = default;

// Adds changes for one record and leaves the text alone; result() shows their effect. Field and
// subfield indexes are looked up in the document as it was parsed.
bool marc_xml_editor::edit(const marc_record& record, const std::vector<marc_edit>& edits,
                           std::string& ls_error) {
  impl& lo = *m_impl;
  // Positions count from 1, and 0 is the value of a record that no reader has placed.
  if (record.position == 0 || record.position > lo.records.size()) {
    ls_error = "the document's records do not match";
    return false;
  }
  const pugi::xml_node lo_record = lo.records[record.position - 1];
  const std::string_view ls_record_name = lo_record.name();
  // New elements take the record's namespace prefix, so that they are in the same namespace:
  // "marc:record" less the 6 bytes of "record" leaves "marc:".
  const std::string ls_prefix(
      ls_record_name.substr(0, ls_record_name.size() - local_name(ls_record_name).size()));
  std::vector<pugi::xml_node> lo_fields;
  pugi::xml_node lo_leader;
  for (auto lo_child : lo_record.children()) {
    if (lo_child.type() != pugi::node_element) continue;
    const auto ls_name = local_name(lo_child.name());
    // Control and data fields go into one list in document order, because the indexes in
    // record.fields count both kinds together.
    if (ls_name == "controlfield" || ls_name == "datafield") lo_fields.push_back(lo_child);
    if (ls_name == "leader") lo_leader = lo_child;
  }
  if (lo_fields.size() != record.fields.size()) {
    ls_error = "the document's fields do not match";
    return false;
  }
  const auto subfields_of = [](pugi::xml_node field) {
    std::vector<pugi::xml_node> lo_subs;
    for (auto lo_child : field.children())
      if (lo_child.type() == pugi::node_element && local_name(lo_child.name()) == "subfield")
        lo_subs.push_back(lo_child);
    return lo_subs;
  };
  const std::string ls_sub_name = ls_prefix + "subfield";
  for (const auto& lo_edit : edits) {
    const std::string ls_new_sub = "<" + ls_sub_name + " code=\"" + xml_escaped(lo_edit.code) + "\">" +
                                   xml_escaped(lo_edit.value) + "</" + ls_sub_name + ">";
    if (lo_edit.what == marc_edit::kind::add_field) {
      const std::string ls_field_name = ls_prefix + "datafield";
      // The new field's layout is borrowed from its neighbours: the first field's indentation goes
      // before the closing tag, and that of the first subfield found in any field goes before the
      // new subfield. In a document without line breaks both are "" and the new field stays on the
      // same line.
      std::string ls_outer = lo_fields.empty() ? std::string() : lo.indentation(lo_fields.front());
      std::string ls_inner = ls_outer;
      for (const auto& lo_field : lo_fields) {
        const auto lo_subs = subfields_of(lo_field);
        if (!lo_subs.empty()) {
          ls_inner = lo.indentation(lo_subs.front());
          break;
        }
      }
      const std::string ls_new_field = "<" + ls_field_name + " tag=\"" + xml_escaped(lo_edit.tag) +
                                       "\" ind1=\" \" ind2=\" \">" + ls_inner + ls_new_sub + ls_outer + "</" +
                                       ls_field_name + ">";
      if (lo_edit.field < lo_fields.size()) {
        // The white space already in front of the next field now precedes the new one, so a copy
        // of it is put after the new field for the next one to stand on.
        lo.changes.push_back({lo.start_of(lo_fields[lo_edit.field]), 0,
                              ls_new_field + lo.indentation(lo_fields[lo_edit.field])});
      } else if (!lo_fields.empty() || lo_leader) {
        // At the end the order is reversed, indentation first and then the field, which leaves the
        // white space before the record's end tag in place. A record without fields gets its first
        // one after the leader.
        const pugi::xml_node lo_last = lo_fields.empty() ? lo_leader : lo_fields.back();
        lo.changes.push_back({lo.end_of(lo_last), 0, lo.indentation(lo_last) + ls_new_field});
      } else {
        // With neither a field nor a leader to stand beside, the field becomes the record's
        // content, which also opens up a self-closing record element.
        lo.set_content(lo_record, std::string(ls_record_name), ls_new_field);
      }
      continue;
    }
    const pugi::xml_node lo_field = lo_fields[lo_edit.field];
    const auto lo_subs = subfields_of(lo_field);
    // Guards the subfield indexes below: the tree must hold as many subfields as the reader found
    // in this field.
    if (lo_subs.size() != record.fields[lo_edit.field].subfields.size()) {
      ls_error = "the document's subfields do not match";
      return false;
    }
    if (lo_edit.what == marc_edit::kind::replace) {
      // Changes what is between the tags, so the start tag keeps its attributes as they were
      // written. The element's own name is used for the end tag, in case its prefix differs from
      // the record's.
      lo.set_content(lo_subs[lo_edit.subfield], lo_subs[lo_edit.subfield].name(), xml_escaped(lo_edit.value));
    } else if (lo_edit.subfield < lo_subs.size()) {
      const pugi::xml_node lo_next = lo_subs[lo_edit.subfield];
      lo.changes.push_back({lo.start_of(lo_next), 0, ls_new_sub + lo.indentation(lo_next)});
    } else if (!lo_subs.empty()) {
      lo.changes.push_back({lo.end_of(lo_subs.back()), 0, lo.indentation(lo_subs.back()) + ls_new_sub});
    } else {
      lo.set_content(lo_field, lo_field.name(), ls_new_sub);
    }
  }
  return true;
}

std::string marc_xml_editor::result() const {
  // Works on a copy, so result() can be called again, also after more edits.
  auto lo_changes = m_impl->changes;
  // The sort must be stable: insertions at the same offset, such as two fields added after the
  // last one, come out in the order of their edits.
  std::stable_sort(lo_changes.begin(), lo_changes.end(),
                   [](const impl::change& a, const impl::change& b) { return a.offset < b.offset; });
  std::string ls_out;
  ls_out.reserve(m_impl->text.size() + lo_changes.size() * 64);
  std::size_t li_at = 0;
  for (const auto& lo_change : lo_changes) {
    // Copies the unchanged text up to the change. This relies on changes that do not overlap,
    // since an offset before li_at would make the subtraction wrap around.
    ls_out.append(m_impl->text.substr(li_at, lo_change.offset - li_at));
    ls_out += lo_change.insert;
    li_at = lo_change.offset + lo_change.erase;
  }
  ls_out.append(m_impl->text.substr(li_at));
  return ls_out;
}

// Owns the YAZ handle, the converter and the output buffer. The converter is closed after the
// handle that was given it.
struct marc_yaz_writer::impl {
  yaz_marc_t mt = yaz_marc_create();
  yaz_iconv_t cd = nullptr;
  WRBUF buf = wrbuf_alloc();
  bool ok = true;
  ~impl() {
    wrbuf_destroy(buf);
    yaz_marc_destroy(mt);
    if (cd) yaz_iconv_close(cd);
  }
};

marc_yaz_writer::marc_yaz_writer(marc_format format, const std::string& as_encoding)
    : m_impl(std::make_unique<impl>()) {
  yaz_marc_xml(m_impl->mt, format == marc_format::marcxml ? YAZ_MARC_MARCXML : YAZ_MARC_ISO2709);
  // Puts the records into one collection element: its start tag comes with the first record
  // written, its end tag from finish().
  if (format == marc_format::marcxml) yaz_marc_enable_collection(m_impl->mt);
  if (as_encoding != "utf-8") {
    // The target character set is the first argument, the source the second. Records hold UTF-8,
    // so output in UTF-8 needs no converter.
    m_impl->cd = yaz_iconv_open(as_encoding.c_str(), "utf-8");
    // A character set that cannot be opened shows in ok(), which the caller must ask before
    // writing: without a converter the text would go out as UTF-8.
    m_impl->ok = m_impl->cd != nullptr;
    if (m_impl->cd) yaz_marc_iconv(m_impl->mt, m_impl->cd);
  }
}

marc_yaz_writer::~marc_yaz_writer() = default;

bool marc_yaz_writer::ok() const { return m_impl->ok; }

// Appends one record to ls_out, or nothing when YAZ cannot write it.
bool marc_yaz_writer::write(const marc_record& record, std::string& ls_out) {
  impl& lo = *m_impl;
  // Clears the fields of the previous record, which would otherwise be written again with this
  // one.
  yaz_marc_reset(lo.mt);
  int li_ind = 0, li_id = 0, li_base = 0, li_len = 0, li_start = 0, li_impl = 0;
  std::string ls_leader = record.leader;
  // YAZ reads 24 bytes of leader, so a shorter one is filled with blanks and a longer one cut.
  ls_leader.resize(leader_size, ' ');
  // YAZ reports the numbers it finds in the leader through these pointers; they are not used
  // afterwards.
  yaz_marc_set_leader(lo.mt, ls_leader.c_str(), &li_ind, &li_id, &li_base, &li_len, &li_start, &li_impl);
  for (const auto& lo_field : record.fields) {
    if (lo_field.control) {
      yaz_marc_add_controlfield(lo.mt, lo_field.tag.c_str(), lo_field.data.data(), lo_field.data.size());
      continue;
    }
    yaz_marc_add_datafield(lo.mt, lo_field.tag.c_str(), lo_field.indicators.data(),
                           lo_field.indicators.size());
    for (const auto& lo_sub : lo_field.subfields) {
      // YAZ takes a subfield as one string with the code in front: "a" and "Title" are passed as
      // "aTitle".
      const std::string ls_code_data = lo_sub.code + lo_sub.data;
      yaz_marc_add_subfield(lo.mt, ls_code_data.data(), ls_code_data.size());
    }
  }
  // Empties the buffer but keeps its memory for the next record.
  wrbuf_rewind(lo.buf);
  if (yaz_marc_write_mode(lo.mt, lo.buf) != 0) return false;
  ls_out.append(wrbuf_buf(lo.buf), wrbuf_len(lo.buf));
  return true;
}

// To be called once, after the last write(). For ISO 2709 it adds nothing, as no collection was
// opened.
void marc_yaz_writer::finish(std::string& ls_out) {
  wrbuf_rewind(m_impl->buf);
  yaz_marc_write_trailer(m_impl->mt, m_impl->buf);
  ls_out.append(wrbuf_buf(m_impl->buf), wrbuf_len(m_impl->buf));
}

}  // namespace zzh
