// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/marcxml_reader.h"

// libxml2, which YAZ links for its own MARCXML conversions: the reader reads the document through
// it, so that its records are those YAZ would find.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <ios>
#include <iterator>
#include <vector>

#include "records/formats/xml_name.h"

namespace zzh {

namespace {

// An element's name without its prefix: libxml2 keeps a prefix that no namespace declares in the
// name, and the editor, which knows no namespaces, must find the same records and fields.
bool has_local_name(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && local_name(reinterpret_cast<const char*>(node->name)) == name;
}

bool is_record_element(const xmlNode* node) {
  return has_local_name(node, "record") &&
         is_marc_record_namespace(node->ns && node->ns->href ? reinterpret_cast<const char*>(node->ns->href) : "");
}

void quiet_xml_error(void*, const char*, ...) {}

// Records in document order: the root itself, or the record elements anywhere below it (a
// collection, or a wrapper such as an OAI-PMH response, whose own record elements hold one each);
// never records inside records.
void collect_records(xmlNode* node, std::vector<xmlNode*>& records) {
  for (; node; node = node->next) {
    if (is_record_element(node)) {
      records.push_back(node);
    } else if (node->type == XML_ELEMENT_NODE) {
      collect_records(node->children, records);
    }
  }
}

// The text that a record's references to entities may bring, all its fields together: ten times
// what an exchange record holds whole (99,999 bytes), and far less than the copies a few small
// entities referenced again and again would make.
constexpr std::size_t entity_text_limit = 1 << 20;

// What the entities of the record being read have brought so far.
struct entity_text {
  std::size_t size = 0;
  bool over = false;  // past entity_text_limit: the record is not read further
};

// The text of the nodes from first on, as XML defines it: text and CDATA, and in place of a
// reference to an entity the document itself defines, that entity's text. False at a reference to
// an entity that is not read (an external one, none is ever loaded), at an element, or when the
// record's entities bring more than entity_text_limit (entities.over).
bool append_text(const xmlNode* first, std::string& out, entity_text& entities, int depth = 0) {
  // Text inside an entity counts against the record's limit.
  const auto take = [&](std::string_view text) {
    if (depth > 0) {
      entities.size += text.size();
      if (entities.size > entity_text_limit) {
        entities.over = true;
        return false;
      }
    }
    out += text;
    return true;
  };
  for (const xmlNode* node = first; node; node = node->next) {
    switch (node->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (node->content && !take(reinterpret_cast<const char*>(node->content))) return false;
        break;
      case XML_ENTITY_REF_NODE: {
        const xmlEntity* entity = xmlGetDocEntity(node->doc, node->name);
        if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || depth > 40) return false;
        if (entity->children) {
          if (!append_text(entity->children, out, entities, depth + 1)) return false;
        } else if (entity->content) {
          // An entity that no reference had expanded yet: its text, when it holds no markup.
          const std::string_view text = reinterpret_cast<const char*>(entity->content);
          if (text.find_first_of("<&") != std::string_view::npos) return false;
          ++depth;
          const bool taken = take(text);
          --depth;
          if (!taken) return false;
        }
        break;
      }
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        break;
      default:
        return false;
    }
  }
  return true;
}

// An attribute's value ("" when it is missing) and whether it is there. The text its references
// to entities bring counts against the record's limit as a field's does (entities.over).
bool attribute(const xmlNode* node, const char* name, std::string& value, entity_text& entities) {
  value.clear();
  for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
    if (attr->ns || !xmlStrEqual(attr->name, BAD_CAST name)) continue;
    if (append_text(attr->children, value, entities)) return true;
    value.clear();
    if (entities.over) return true;
    break;
  }
  // A value the walk cannot read, or one the document's type definition gives by default.
  xmlChar* text = xmlGetProp(node, BAD_CAST name);
  value = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  return text != nullptr;
}

bool is_named(const xmlNode* node, const char* name) { return has_local_name(node, name); }

// A tag that ISO 2709 can hold: three ASCII letters or digits.
bool is_tag(std::string_view tag) {
  return tag.size() == 3 && std::all_of(tag.begin(), tag.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
         });
}

// One printable ASCII byte: an indicator or a subfield code as ISO 2709 holds it.
bool is_one_plain_byte(std::string_view text) { return text.size() == 1 && text[0] >= ' ' && text[0] <= '~'; }

// A loss a conversion would make, unless an earlier one is already noted.
void note_loss(marc_record& record, std::string loss) {
  if (record.conversion_loss.empty()) record.conversion_loss = std::move(loss);
}

// The indicators and subfields of a datafield element. The field's subfields are reused.
void read_data_field(const xmlNode* element, marc_field& field, marc_record& record, entity_text& entities) {
  std::string value;
  for (const char* name : {"ind1", "ind2"}) {
    const bool there = attribute(element, name, value, entities);
    if (entities.over) return;
    if (!there || !is_one_plain_byte(value))
      note_loss(record, field.tag + ": " + name + " is not one character");
    field.indicators += value.empty() ? std::string(" ") : value;
  }
  std::size_t subs = 0;
  for (const xmlNode* sub = element->children; sub; sub = sub->next) {
    if (!is_named(sub, "subfield")) continue;
    if (subs == field.subfields.size()) field.subfields.emplace_back();
    marc_subfield& subfield = field.subfields[subs++];
    attribute(sub, "code", subfield.code, entities);
    if (entities.over) return;
    if (!is_one_plain_byte(subfield.code))
      note_loss(record, field.tag + ": subfield code '" + subfield.code + "' is not one character");
    subfield.data.clear();
    if (!append_text(sub->children, subfield.data, entities)) {
      if (entities.over) return;
      mark_damaged(record, field.tag + "$" + subfield.code + ": its text cannot be read");
    }
  }
  field.subfields.resize(subs);
}

// A controlfield or datafield element into field.
void read_field(const xmlNode* element, bool control, marc_field& field, marc_record& record,
                entity_text& entities) {
  field.control = control;
  field.data.clear();
  field.indicators.clear();
  attribute(element, "tag", field.tag, entities);
  if (entities.over) return;
  if (!is_tag(field.tag)) note_loss(record, "tag '" + field.tag + "' is not three letters or digits");
  const bool control_tag = field.tag.size() == 3 && field.tag[0] == '0' && field.tag[1] == '0';
  if (control != control_tag)
    note_loss(record, std::string(control ? "control field " : "data field ") + field.tag +
                          (control ? " has a data field's tag" : " has a control field's tag"));
  if (!control) {
    read_data_field(element, field, record, entities);
    return;
  }
  if (!append_text(element->children, field.data, entities) && !entities.over)
    mark_damaged(record, field.tag + ": its text cannot be read");
  field.subfields.clear();
}

// One MARCXML record element read from the document's tree: the leader, the control fields and
// the data fields with their subfields, in order, as the editor counts them. A record whose text
// cannot be read whole, or whose leader gives other counts than 2 indicators and one-byte codes, is
// damaged; one that ISO 2709 or another character set cannot hold as it is notes why
// (conversion_loss). The record's fields and subfields are reused. False, the record read only in
// part, when its entities bring more text than entity_text_limit.
bool read_xml_record(const xmlNode* node, marc_record& record) {
  record.leader.clear();
  std::size_t fields = 0;
  bool has_leader = false;
  entity_text entities;
  for (const xmlNode* child = node->children; child && !entities.over; child = child->next) {
    if (is_named(child, "leader")) {
      has_leader = true;
      record.leader.clear();
      if (!append_text(child->children, record.leader, entities) && !entities.over)
        mark_damaged(record, "the leader's text cannot be read");
      continue;
    }
    const bool control = is_named(child, "controlfield");
    if (!control && !is_named(child, "datafield")) continue;
    if (fields == record.fields.size()) record.fields.emplace_back();
    read_field(child, control, record.fields[fields++], record, entities);
  }
  if (entities.over) return false;
  record.fields.resize(fields);
  if (!has_leader)
    mark_damaged(record, "no leader");
  else if (record.leader.size() < 12 || record.leader[10] != '2' || record.leader[11] != '2')
    mark_damaged(record, "leader '" + record.leader + "': not indicator count 2 and identifier length 2");
  return true;
}

}  // namespace

struct marcxml_reader::impl {
  std::string_view memory;  // the document
  std::string document;     // read from a stream
  std::size_t position = 0;
  xmlDoc* doc = nullptr;
  std::vector<xmlNode*> records;

  ~impl() {
    if (doc) xmlFreeDoc(doc);
  }
};

marcxml_reader::marcxml_reader(std::istream& input, const std::string& encoding, std::string read_ahead)
    : m_impl(std::make_unique<impl>()) {
  m_impl->document = std::move(read_ahead);
  bool unreadable = input.bad();
  try {
    // The stream buffer throws where the system fails a read (EIO), whatever the stream's mask.
    if (!unreadable)
      m_impl->document.append(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    unreadable = true;
  }
  m_impl->memory = m_impl->document;
  if (unreadable || input.bad())
    m_error = "the input cannot be read";
  else
    open(encoding);
}

marcxml_reader::marcxml_reader(std::string_view input, const std::string& encoding)
    : m_impl(std::make_unique<impl>()) {
  m_impl->memory = input;
  open(encoding);
}

void marcxml_reader::open(const std::string& encoding) {
  const std::string_view bytes = m_impl->memory;
  // No network and no external entities: a record file never needs them.
  // libxml2 writes its character set errors to standard error whatever the options say: the run
  // reports the error itself, once, with the file's name.
  xmlGenericErrorFunc previous_handler = xmlGenericError;
  void* previous_context = xmlGenericErrorContext;
  xmlStructuredErrorFunc previous_structured = xmlStructuredError;
  void* previous_structured_context = xmlStructuredErrorContext;
  xmlSetGenericErrorFunc(nullptr, quiet_xml_error);
  xmlSetStructuredErrorFunc(nullptr, [](void*, xmlErrorPtr) {});
  m_impl->doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                              encoding == "utf-8" ? nullptr : encoding.c_str(),
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlSetGenericErrorFunc(previous_context, previous_handler);
  xmlSetStructuredErrorFunc(previous_structured_context, previous_structured);
  if (!m_impl->doc) {
    const xmlError* error = xmlGetLastError();
    m_error = "not a well-formed XML document";
    if (error) {
      std::string message = error->message ? error->message : "";
      while (!message.empty() && message.back() == '\n') message.pop_back();
      m_error = "line " + std::to_string(error->line) + ": " + message;
    }
    return;
  }
  collect_records(xmlDocGetRootElement(m_impl->doc), m_impl->records);
}

marcxml_reader::~marcxml_reader() = default;

std::string_view marcxml_reader::document() const { return m_impl->memory; }

bool marcxml_reader::next(marc_record& record) {
  if (failed()) return false;
  impl& state = *m_impl;
  clear_place(record);
  if (state.position == state.records.size()) return false;
  xmlNode* node = state.records[state.position];
  record.position = ++state.position;
  record.line = xmlGetLineNo(node);
  if (!read_xml_record(node, record)) {
    // A document that makes a record's text many times its own size is not read on.
    m_error = "record " + std::to_string(record.position) + " at line " + std::to_string(record.line) +
              ": its entities expand to more than " + std::to_string(entity_text_limit >> 20) + " MiB of text";
    return false;
  }
  return true;
}

}  // namespace zzh
