// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/marcxml_editor.h"

#include <algorithm>
// pugixml, not the reader's libxml2: parsing in place, it gives each node's byte offset in the
// document's text (libxml2's tree keeps only lines), so that an edit changes the number's bytes and
// copies every other.
#include <pugixml.hpp>

#include "records/formats/xml_name.h"

namespace zzh {

struct marc_xml_editor::impl {
  struct change {
    std::size_t offset;
    std::size_t erase;
    std::string insert;
  };
  std::string_view text;
  std::string buffer;  // pugixml parses in place
  pugi::xml_document doc;
  std::vector<pugi::xml_node> records;
  std::vector<change> changes;

  // The namespace of an element's name, from the declarations on it and around it, as the reader
  // finds it: "" for none (or a prefix that nothing declares).
  static std::string_view namespace_of(pugi::xml_node node) {
    const std::string_view name = node.name();
    const std::size_t prefix = name.size() - local_name(name).size();
    const std::string declaration =
        prefix == 0 ? std::string("xmlns") : "xmlns:" + std::string(name.substr(0, prefix - 1));
    for (; node; node = node.parent())
      if (const pugi::xml_attribute uri = node.attribute(declaration.c_str())) return uri.value();
    return {};
  }

  void collect(pugi::xml_node node) {
    for (; node; node = node.next_sibling()) {
      if (node.type() != pugi::node_element) continue;
      if (local_name(node.name()) == "record" && is_marc_record_namespace(namespace_of(node))) {
        records.push_back(node);
      } else {
        collect(node.first_child());
      }
    }
  }

  std::size_t start_of(pugi::xml_node node) const {
    return static_cast<std::size_t>(node.offset_debug()) - 1;
  }

  // The end of the tag that starts at lt (just after its '>'), skipping quoted attribute values;
  // the text's end when it never closes.
  std::size_t tag_end(std::size_t lt) const {
    char quote = 0;
    for (std::size_t i = lt + 1; i < text.size(); ++i) {
      const char c = text[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        return i + 1;
      }
    }
    return text.size();
  }

  // The end of an element's start tag (just after '>').
  std::size_t start_tag_end(pugi::xml_node node) const { return tag_end(start_of(node)); }

  bool self_closing(pugi::xml_node node) const {
    const std::size_t end = start_tag_end(node);
    return end >= 2 && text[end - 2] == '/';
  }

  // The start of the element's end tag: counts the tags of the (well-formed) content until the
  // element's own end tag; comments, CDATA and processing instructions are skipped whole.
  std::size_t end_tag_start(pugi::xml_node node) const {
    std::size_t i = start_tag_end(node);
    int depth = 1;
    while (i < text.size()) {
      const auto lt = text.find('<', i);
      if (lt == std::string_view::npos) break;
      const std::string_view at = text.substr(lt);
      if (at.starts_with("<!--")) {
        i = text.find("-->", lt);
        i = i == std::string_view::npos ? text.size() : i + 3;
      } else if (at.starts_with("<![CDATA[")) {
        i = text.find("]]>", lt);
        i = i == std::string_view::npos ? text.size() : i + 3;
      } else if (at.starts_with("<?")) {
        i = text.find("?>", lt);
        i = i == std::string_view::npos ? text.size() : i + 2;
      } else if (at.starts_with("</")) {
        if (--depth == 0) return lt;
        i = text.find('>', lt);
        i = i == std::string_view::npos ? text.size() : i + 1;
      } else {
        // A start tag opens one more level unless it closes itself; one that never closes ends
        // the text, and with it the search.
        i = tag_end(lt);
        if (i < text.size() && text[i - 2] != '/') ++depth;
      }
    }
    return text.size();
  }

  std::size_t end_of(pugi::xml_node node) const {
    if (self_closing(node)) return start_tag_end(node);
    const auto end_tag = end_tag_start(node);
    const auto gt = text.find('>', end_tag);
    return gt == std::string_view::npos ? text.size() : gt + 1;
  }

  // The white space just before an element (its indentation), "" when there is none.
  std::string indentation(pugi::xml_node node) const {
    std::size_t start = start_of(node);
    std::size_t i = start;
    while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n' || text[i - 1] == '\r'))
      --i;
    return std::string(text.substr(i, start - i));
  }

  void set_content(pugi::xml_node node, const std::string& qname, const std::string& content) {
    if (self_closing(node)) {
      const std::size_t end = start_tag_end(node);
      changes.push_back({end - 2, 2, ">" + content + "</" + qname + ">"});
    } else {
      const std::size_t from = start_tag_end(node);
      changes.push_back({from, end_tag_start(node) - from, content});
    }
  }

  // A record element with its leader and fields, and the namespace prefix its name has.
  struct record_element {
    pugi::xml_node node;
    std::string_view name;
    std::string prefix;
    pugi::xml_node leader;
    std::vector<pugi::xml_node> fields;

    explicit record_element(pugi::xml_node record) : node(record), name(record.name()) {
      prefix = std::string(name.substr(0, name.size() - local_name(name).size()));
      for (auto child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        const auto child_name = local_name(child.name());
        if (child_name == "controlfield" || child_name == "datafield") fields.push_back(child);
        if (child_name == "leader") leader = child;
      }
    }

    bool has_fields_of(const marc_record& record) const {
      bool same = fields.size() == record.fields.size();
      for (std::size_t i = 0; same && i < fields.size(); ++i)
        same = record.fields[i].tag == fields[i].attribute("tag").value() &&
               record.fields[i].control == (local_name(fields[i].name()) == "controlfield");
      return same;
    }

    // The subfield element an edit puts in, named with the record's prefix.
    std::string new_subfield(const marc_edit& edit) const {
      const std::string sub_name = prefix + "subfield";
      return "<" + sub_name + " code=\"" + xml_escaped(edit.code) + "\">" + xml_escaped(edit.value) + "</" +
             sub_name + ">";
    }
  };

  static std::vector<pugi::xml_node> subfields_of(pugi::xml_node field) {
    std::vector<pugi::xml_node> subs;
    for (auto child : field.children())
      if (child.type() == pugi::node_element && local_name(child.name()) == "subfield") subs.push_back(child);
    return subs;
  }

  // A new data field, indented as the record's fields and subfields are, before field edit.field
  // or after the last field (or the leader), or as the record's only content.
  void add_field(const record_element& record, const marc_edit& edit) {
    const std::string field_name = record.prefix + "datafield";
    const auto& fields = record.fields;
    std::string outer = fields.empty() ? std::string() : indentation(fields.front());
    std::string inner = outer;
    for (const auto& field : fields) {
      const auto subs = subfields_of(field);
      if (!subs.empty()) {
        inner = indentation(subs.front());
        break;
      }
    }
    const std::string new_field = "<" + field_name + " tag=\"" + xml_escaped(edit.tag) +
                                  "\" ind1=\" \" ind2=\" \">" + inner + record.new_subfield(edit) + outer + "</" +
                                  field_name + ">";
    if (edit.field < fields.size()) {
      changes.push_back({start_of(fields[edit.field]), 0, new_field + indentation(fields[edit.field])});
    } else if (!fields.empty() || record.leader) {
      const pugi::xml_node last = fields.empty() ? record.leader : fields.back();
      changes.push_back({end_of(last), 0, indentation(last) + new_field});
    } else {
      set_content(record.node, std::string(record.name), new_field);
    }
  }

  // A subfield's text replaced, or a new subfield put before subfield edit.subfield or after the
  // last; false with error when the field's subfields are not those the reader read.
  bool edit_subfield(const record_element& record, const marc_field& read, const marc_edit& edit,
                     std::string& error) {
    const pugi::xml_node field = record.fields[edit.field];
    const auto subs = subfields_of(field);
    bool same_subs = subs.size() == read.subfields.size();
    for (std::size_t k = 0; same_subs && k < subs.size(); ++k)
      same_subs = read.subfields[k].code == subs[k].attribute("code").value();
    if (!same_subs) {
      error = "the document's subfields do not match";
      return false;
    }
    const std::string new_sub = record.new_subfield(edit);
    if (edit.what == marc_edit::kind::replace) {
      set_content(subs[edit.subfield], subs[edit.subfield].name(), xml_escaped(edit.value));
    } else if (edit.subfield < subs.size()) {
      const pugi::xml_node next = subs[edit.subfield];
      changes.push_back({start_of(next), 0, new_sub + indentation(next)});
    } else if (!subs.empty()) {
      changes.push_back({end_of(subs.back()), 0, indentation(subs.back()) + new_sub});
    } else {
      set_content(field, field.name(), new_sub);
    }
    return true;
  }
};

marc_xml_editor::marc_xml_editor(std::string_view document) : m_impl(std::make_unique<impl>()) {
  m_impl->text = document;
  m_impl->buffer = std::string(document);
  // Parsed as UTF-8 bytes whatever the declared character set, so offsets are byte offsets; names and
  // the numbers written are ASCII in every encoding used for records.
  m_impl->doc.load_buffer_inplace(m_impl->buffer.data(), m_impl->buffer.size(),
                                  pugi::parse_default | pugi::parse_comments | pugi::parse_pi,
                                  pugi::encoding_utf8);
  m_impl->collect(m_impl->doc.first_child());
}

marc_xml_editor::~marc_xml_editor() = default;

bool marc_xml_editor::edit(const marc_record& record, const std::vector<marc_edit>& edits,
                           std::string& error) {
  impl& state = *m_impl;
  if (record.position == 0 || record.position > state.records.size()) {
    error = "the document's records do not match";
    return false;
  }
  impl::record_element element(state.records[record.position - 1]);
  // The fields as the reader read them, tag for tag: both parsers must have found the same
  // elements before a byte is changed.
  if (!element.has_fields_of(record)) {
    error = "the document's fields do not match";
    return false;
  }
  for (const auto& edit : edits) {
    if (edit.what == marc_edit::kind::add_field)
      state.add_field(element, edit);
    else if (!state.edit_subfield(element, record.fields[edit.field], edit, error))
      return false;
  }
  return true;
}

std::string marc_xml_editor::result() const {
  auto changes = m_impl->changes;
  std::stable_sort(changes.begin(), changes.end(),
                   [](const impl::change& a, const impl::change& b) { return a.offset < b.offset; });
  std::string out;
  out.reserve(m_impl->text.size() + changes.size() * 64);
  std::size_t at = 0;
  for (const auto& change : changes) {
    out.append(m_impl->text.substr(at, change.offset - at));
    out += change.insert;
    at = change.offset + change.erase;
  }
  out.append(m_impl->text.substr(at));
  return out;
}

}  // namespace zzh
