// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/marcxml_editor.h"

#include <algorithm>
#include <pugixml.hpp>

#include "records/xml_name.h"

namespace zzh {

namespace {

// Turns edits of MARCXML records into byte-level changes of the original text. The constructor
// parses a copy of the document and lists its record elements; edit() finds a record's fields and
// subfields among the parsed nodes, maps them to offsets in the untouched text and queues changes;
// result() splices the queue into that text. The tree only locates things and is never written
// out, so bytes outside the changes survive exactly. New values pass through escaping first,
// quotes included because a tag or code lands inside an attribute.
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

struct marc_xml_editor::impl {
  // At offset in the original text, erase bytes are dropped and insert takes their place; erase 0
  // is a pure insertion. Offsets refer to the text before any change, so queued changes need no
  // adjusting for one another.
  struct change {
    std::size_t offset;
    std::size_t erase;
    std::string insert;
  };
  // The caller's bytes, unchanged. Parsing overwrites buffer, so tags are scanned for and copied
  // from here; both have the same length, which makes an offset in one valid in the other.
  std::string_view text;
  std::string buffer;  // pugixml parses in place
  pugi::xml_document doc;
  std::vector<pugi::xml_node> records;
  std::vector<change> changes;

  // Walks siblings in a loop and children by recursion, giving document order, which record
  // positions rely on. A record element is not searched for further records, and a wrapper such as
  // a collection is passed through at any depth.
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

  // pugixml's offset for an element is that of its name, so the '<' is one byte earlier.
  std::size_t start_of(pugi::xml_node node) const {
    return static_cast<std::size_t>(node.offset_debug()) - 1;
  }

  // The end of an element's start tag (just after '>'), skipping quoted attribute values.
  std::size_t start_tag_end(pugi::xml_node node) const {
    // A '>' may stand unescaped in an attribute value: in <a b="x>y"> the first one is inside
    // quotes and must not end the tag. lc_quote holds the quote that opened the value, so the
    // other kind inside it is ignored.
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
    return li_end >= 2 && text[li_end - 2] == '/';
  }

  // The start of the element's end tag: counts the tags of the (well-formed) content until the
  // element's own end tag; comments, CDATA and processing instructions are skipped whole.
  std::size_t end_tag_start(pugi::xml_node node) const {
    // Call this only for an element that is not self-closing; otherwise the scan would start in
    // what follows it. For <f><s>a</s></f> the depth starts at 1, <s> makes it 2, </s> brings it
    // back to 1, and </f> reaches 0, so the offset of </f> is returned.
    std::size_t i = start_tag_end(node);
    int li_depth = 1;
    while (i < text.size()) {
      const auto li_lt = text.find('<', i);
      if (li_lt == std::string_view::npos) break;
      const std::string_view ls_at = text.substr(li_lt);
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
        // A tag ending in "/>" has no end tag to match and leaves the depth alone.
        if (j < text.size() && text[j - 1] != '/') ++li_depth;
        i = j + 1;
      }
    }
    return text.size();
  }

  std::size_t end_of(pugi::xml_node node) const {
    if (self_closing(node)) return start_tag_end(node);
    const auto li_end_tag = end_tag_start(node);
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

  // A self-closing element has no content to replace, so its final "/>" is exchanged for '>', the
  // content and an end tag: <s code="a"/> becomes <s code="a">X</s>. Otherwise everything between
  // the two tags is replaced. The content must already be escaped or be markup.
  void set_content(pugi::xml_node node, const std::string& as_qname, const std::string& as_content) {
    if (self_closing(node)) {
      const std::size_t li_end = start_tag_end(node);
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

bool marc_xml_editor::edit(const marc_record& record, const std::vector<marc_edit>& edits,
                           std::string& ls_error) {
  impl& lo = *m_impl;
  // Positions count from 1, so 0 is refused before the subtraction below could wrap around.
  if (record.position == 0 || record.position > lo.records.size()) {
    ls_error = "the document's records do not match";
    return false;
  }
  const pugi::xml_node lo_record = lo.records[record.position - 1];
  const std::string_view ls_record_name = lo_record.name();
  // New elements take the record's own namespace prefix: "marc:record" less the six letters of
  // "record" leaves "marc:", and a record without a prefix gives "".
  const std::string ls_prefix(
      ls_record_name.substr(0, ls_record_name.size() - local_name(ls_record_name).size()));
  std::vector<pugi::xml_node> lo_fields;
  pugi::xml_node lo_leader;
  for (auto lo_child : lo_record.children()) {
    if (lo_child.type() != pugi::node_element) continue;
    const auto ls_name = local_name(lo_child.name());
    if (ls_name == "controlfield" || ls_name == "datafield") lo_fields.push_back(lo_child);
    if (ls_name == "leader") lo_leader = lo_child;
  }
  // Edits address fields by index, so the elements found here must pair one to one with the fields
  // of the record.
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
      // The new field copies the layout around it: its end tag is indented as the first field is,
      // and its subfield as the first subfield found in the record. With no subfield to copy from,
      // both use the field's indentation.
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
        // The white space already before the old field now serves the new one, so the old field's
        // indentation is repeated after the insertion: "\n  <A/>" becomes "\n  <new/>\n  <A/>".
        lo.changes.push_back({lo.start_of(lo_fields[lo_edit.field]), 0,
                              ls_new_field + lo.indentation(lo_fields[lo_edit.field])});
      } else if (!lo_fields.empty() || lo_leader) {
        // Appending goes after the last field, or after the leader when the record has no fields;
        // here the indentation comes first.
        const pugi::xml_node lo_last = lo_fields.empty() ? lo_leader : lo_fields.back();
        lo.changes.push_back({lo.end_of(lo_last), 0, lo.indentation(lo_last) + ls_new_field});
      } else {
        lo.set_content(lo_record, std::string(ls_record_name), ls_new_field);
      }
      continue;
    }
    // For replace and insert, field must be an index of an existing field; only add_field may give
    // the field count.
    const pugi::xml_node lo_field = lo_fields[lo_edit.field];
    const auto lo_subs = subfields_of(lo_field);
    if (lo_subs.size() != record.fields[lo_edit.field].subfields.size()) {
      ls_error = "the document's subfields do not match";
      return false;
    }
    if (lo_edit.what == marc_edit::kind::replace) {
      lo.set_content(lo_subs[lo_edit.subfield], lo_subs[lo_edit.subfield].name(), xml_escaped(lo_edit.value));
    } else if (lo_edit.subfield < lo_subs.size()) {
      const pugi::xml_node lo_next = lo_subs[lo_edit.subfield];
      // As with fields, the new subfield takes over the indentation in front of the next one,
      // which is then repeated.
      lo.changes.push_back({lo.start_of(lo_next), 0, ls_new_sub + lo.indentation(lo_next)});
    } else if (!lo_subs.empty()) {
      lo.changes.push_back({lo.end_of(lo_subs.back()), 0, lo.indentation(lo_subs.back()) + ls_new_sub});
    } else {
      // A field without subfields gets the new one as its whole content, replacing any white space
      // between its tags.
      lo.set_content(lo_field, lo_field.name(), ls_new_sub);
    }
  }
  return true;
}

std::string marc_xml_editor::result() const {
  // Sorting a copy leaves the queue as it was, so further edits may follow a call. The sort is
  // stable so that insertions at one offset appear in the order they were queued.
  auto lo_changes = m_impl->changes;
  std::stable_sort(lo_changes.begin(), lo_changes.end(),
                   [](const impl::change& a, const impl::change& b) { return a.offset < b.offset; });
  std::string ls_out;
  ls_out.reserve(m_impl->text.size() + lo_changes.size() * 64);
  std::size_t li_at = 0;
  for (const auto& lo_change : lo_changes) {
    // Copies the untouched bytes up to the change, then skips what it erases; changes must not
    // overlap. In "<a>xx</a>", offset 3, erase 2 and insert "y" give "<a>" + "y" + "</a>".
    ls_out.append(m_impl->text.substr(li_at, lo_change.offset - li_at));
    ls_out += lo_change.insert;
    li_at = lo_change.offset + lo_change.erase;
  }
  ls_out.append(m_impl->text.substr(li_at));
  return ls_out;
}

}  // namespace zzh
