// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/marc_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "records/formats/iso2709_layout.h"
#include "records/formats/iso2709_parser.h"
#include "records/formats/xml_name.h"

namespace zzh {

namespace {

// Separators asked of YAZ's line writer: the ISO 2709 subfield delimiter and field terminator, which
// no field text can hold, so the writer's output splits without doubt. YAZ takes them as C strings.
constexpr char subfield_mark[] = {subfield_delimiter, '\0'};
constexpr char field_end[] = {field_terminator, '\0'};

bool is_gap(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\x1A'; }

// The record in YAZ's line form: leader line; then per field "TAG DATA" (control) or
// "TAG IND" + ("\x1F" CODE " " DATA)* (data), each ended by "\x1E"; remarks as "(text)" lines.
// The record's fields and subfields are reused, so that a long run does not allocate per record.
void parse_line_form(std::string_view text, marc_record& record) {
  const auto leader_end = text.find('\n');
  record.leader.assign(text.substr(0, leader_end));
  text.remove_prefix(leader_end == std::string_view::npos ? text.size() : leader_end + 1);
  std::size_t fields = 0;
  while (!text.empty()) {
    if (text.front() == '\n') {
      text.remove_prefix(1);
      continue;
    }
    if (text.front() == '(') {
      const auto end = text.find('\n');
      if (!record.damaged) {
        record.damaged = true;
        const auto remark = text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        record.damage = std::string(remark.substr(0, remark.rfind(')')));
      }
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      continue;
    }
    const auto end = text.find(field_terminator);
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (fields == record.fields.size()) record.fields.emplace_back();
    marc_field& field = record.fields[fields++];
    field.tag.assign(line.substr(0, 3));
    line.remove_prefix(std::min<std::size_t>(line.size(), 4));
    // YAZ keeps tags 001-009 as control fields, as MARC21 and UNIMARC define them.
    field.control = field.tag.size() == 3 && field.tag[0] == '0' && field.tag[1] == '0';
    std::size_t subs = 0;
    if (field.control) {
      field.data.assign(line);
      field.indicators.clear();
    } else {
      field.data.clear();
      const auto first = line.find(subfield_delimiter);
      field.indicators.assign(line.substr(0, first));
      line.remove_prefix(first == std::string_view::npos ? line.size() : first);
      while (!line.empty()) {
        line.remove_prefix(1);
        const auto next = line.find(subfield_delimiter);
        std::string_view piece = line.substr(0, next);
        line.remove_prefix(next == std::string_view::npos ? line.size() : next);
        if (subs == field.subfields.size()) field.subfields.emplace_back();
        marc_subfield& subfield = field.subfields[subs++];
        // The code (one byte for every identifier length in use), one space, then the data.
        subfield.code.assign(piece.substr(0, 1));
        piece.remove_prefix(std::min<std::size_t>(piece.size(), 2));
        subfield.data.assign(piece);
      }
    }
    field.subfields.resize(subs);
  }
  record.fields.resize(fields);
}

// Marks the record damaged with the given remark, unless an earlier one is already there.
void mark_damaged(marc_record& record, std::string remark) {
  if (record.damaged) return;
  record.damaged = true;
  record.damage = std::move(remark);
}

// The record's fields as YAZ reads them, through its line form (leader, remarks, fields). False
// when YAZ cannot read the record. A record that is not regular is damaged even when YAZ makes no
// remark: YAZ may read it otherwise than its directory says (a zero-length entry ends the fields,
// a delimiter among the indicators shifts the subfields), and only what is read without doubt is
// numbered.
bool read_with_yaz(yaz_marc_t mt, WRBUF line, marc_record& record) {
  // YAZ's writers take indicator count bytes as indicators and a code of identifier length - 1
  // bytes from every subfield, also from one that is shorter, and read past its end: a record
  // whose leader gives other counts than CNMARC's and MARC21's 2 and 2 is only copied.
  const std::string_view raw = record.raw;
  if (raw.size() >= leader_size && (raw[10] != '2' || raw[11] != '2')) {
    record.fields.clear();
    record.leader.assign(raw.substr(0, leader_size));
    if (raw[10] == '2' && raw[11] >= '3' && raw[11] <= '9')
      mark_damaged(record, "identifier length " + std::string(1, raw[11]) + ": subfield codes longer than one byte");
    else
      mark_damaged(record, "indicator count '" + std::string(1, raw[10]) + "' and identifier length '" +
                               std::string(1, raw[11]) + "' in the leader, not 2 and 2");
    return true;
  }
  yaz_marc_reset(mt);
  wrbuf_rewind(line);
  if (yaz_marc_read_iso2709(mt, record.raw.data(), static_cast<int>(record.raw.size())) <= 0) return false;
  yaz_marc_write_line(mt, line);
  parse_line_form(std::string_view(wrbuf_buf(line), wrbuf_len(line)), record);
  thread_local iso2709_structure structure;
  const char* why = nullptr;
  if (!parse_iso2709(raw, structure, &why)) mark_damaged(record, why);
  return true;
}

// An element's name without its prefix: libxml2 keeps a prefix that no namespace declares in the
// name, and the editor, which knows no namespaces, must find the same records and fields.
bool has_local_name(const xmlNode* node, std::string_view name) {
  return node->type == XML_ELEMENT_NODE && local_name(reinterpret_cast<const char*>(node->name)) == name;
}

bool is_record_element(const xmlNode* node) { return has_local_name(node, "record"); }

void quiet_xml_error(void*, const char*, ...) {}

// Records in document order: the root itself, or the record elements anywhere below it (a
// collection, or a wrapper such as an OAI-PMH response); never records inside records.
void collect_records(xmlNode* node, std::vector<xmlNode*>& records) {
  for (; node; node = node->next) {
    if (is_record_element(node)) {
      records.push_back(node);
    } else if (node->type == XML_ELEMENT_NODE) {
      collect_records(node->children, records);
    }
  }
}

// The text of the nodes from first on, as XML defines it: text and CDATA, and in place of a
// reference to an entity the document itself defines, that entity's text. False at a reference to
// an entity that is not read (an external one, none is ever loaded), or at an element.
bool append_text(const xmlNode* first, std::string& out, int depth = 0) {
  for (const xmlNode* node = first; node; node = node->next) {
    switch (node->type) {
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (node->content) out += reinterpret_cast<const char*>(node->content);
        break;
      case XML_ENTITY_REF_NODE: {
        const xmlEntity* entity = xmlGetDocEntity(node->doc, node->name);
        if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || depth > 40) return false;
        if (entity->children) {
          if (!append_text(entity->children, out, depth + 1)) return false;
        } else if (entity->content) {
          // An entity that no reference had expanded yet: its text, when it holds no markup.
          const std::string_view text = reinterpret_cast<const char*>(entity->content);
          if (text.find_first_of("<&") != std::string_view::npos) return false;
          out += text;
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

// An attribute's value ("" when it is missing) and whether it is there.
bool attribute(const xmlNode* node, const char* name, std::string& value) {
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

// One MARCXML record element read from the document's tree: the leader, the control fields and
// the data fields with their subfields, in order, as the editor counts them. A record whose text
// cannot be read whole, or whose leader gives other counts than 2 indicators and one-byte codes, is
// damaged; one that ISO 2709 or another character set cannot hold as it is notes why
// (conversion_loss). The record's fields and subfields are reused.
void read_xml_record(const xmlNode* node, marc_record& record) {
  record.leader.clear();
  std::size_t fields = 0;
  bool has_leader = false;
  std::string value;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (is_named(child, "leader")) {
      has_leader = true;
      record.leader.clear();
      if (!append_text(child->children, record.leader)) mark_damaged(record, "the leader's text cannot be read");
      continue;
    }
    const bool control = is_named(child, "controlfield");
    if (!control && !is_named(child, "datafield")) continue;
    if (fields == record.fields.size()) record.fields.emplace_back();
    marc_field& field = record.fields[fields++];
    attribute(child, "tag", field.tag);
    field.control = control;
    field.data.clear();
    field.indicators.clear();
    std::size_t subs = 0;
    if (!is_tag(field.tag) && record.conversion_loss.empty())
      record.conversion_loss = "tag '" + field.tag + "' is not three letters or digits";
    const bool control_tag = field.tag.size() == 3 && field.tag[0] == '0' && field.tag[1] == '0';
    if (control != control_tag && record.conversion_loss.empty())
      record.conversion_loss = std::string(control ? "control field " : "data field ") + field.tag +
                               (control ? " has a data field's tag" : " has a control field's tag");
    if (control) {
      if (!append_text(child->children, field.data)) mark_damaged(record, field.tag + ": its text cannot be read");
    } else {
      for (const char* name : {"ind1", "ind2"}) {
        if ((!attribute(child, name, value) || !is_one_plain_byte(value)) && record.conversion_loss.empty())
          record.conversion_loss = field.tag + ": " + name + " is not one character";
        field.indicators += value.empty() ? std::string(" ") : value;
      }
      for (const xmlNode* sub = child->children; sub; sub = sub->next) {
        if (!is_named(sub, "subfield")) continue;
        if (subs == field.subfields.size()) field.subfields.emplace_back();
        marc_subfield& subfield = field.subfields[subs++];
        attribute(sub, "code", subfield.code);
        if (!is_one_plain_byte(subfield.code) && record.conversion_loss.empty())
          record.conversion_loss = field.tag + ": subfield code '" + subfield.code + "' is not one character";
        subfield.data.clear();
        if (!append_text(sub->children, subfield.data))
          mark_damaged(record, field.tag + "$" + subfield.code + ": its text cannot be read");
      }
    }
    field.subfields.resize(subs);
  }
  record.fields.resize(fields);
  if (!has_leader)
    mark_damaged(record, "no leader");
  else if (record.leader.size() < 12 || record.leader[10] != '2' || record.leader[11] != '2')
    mark_damaged(record, "leader '" + record.leader + "': not indicator count 2 and identifier length 2");
}

}  // namespace

marc_format detect_marc_format(std::string_view input) {
  if (input.substr(0, 3) == "\xEF\xBB\xBF") input.remove_prefix(3);
  for (const char c : input) {
    if (c == '<') return marc_format::marcxml;
    if (!std::isspace(static_cast<unsigned char>(c))) break;
  }
  return marc_format::iso2709;
}

std::string marc_encoding_name(std::string_view name) {
  std::string folded;
  for (const char c : name)
    if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (folded == "utf8") return "utf-8";
  if (folded == "gbk" || folded == "cp936") return "gbk";
  if (folded == "gb18030") return "gb18030";
  return {};
}

struct marc_iso2709_parser::impl {
  yaz_marc_t mt = yaz_marc_create();
  yaz_iconv_t cd = nullptr;
  WRBUF line = wrbuf_alloc();
  ~impl() {
    wrbuf_destroy(line);
    yaz_marc_destroy(mt);  // leaves cd open
    if (cd) yaz_iconv_close(cd);
  }
  // Field text in UTF-8: as it is, or converted as YAZ's own writers convert it. False when the
  // bytes are not text in the records' character set (the conversion stops at the first bad one).
  bool text(std::string_view bytes, std::string& out) {
    if (!cd) {
      out.assign(bytes);
      return true;
    }
    wrbuf_rewind(line);
    const bool converted = wrbuf_iconv_write2(line, cd, bytes.data(), bytes.size(), wrbuf_write) == 0;
    wrbuf_iconv_reset(line, cd);
    out.assign(wrbuf_buf(line), wrbuf_len(line));
    return converted;
  }
};

marc_iso2709_parser::marc_iso2709_parser(const std::string& encoding) : m_impl(std::make_unique<impl>()) {
  yaz_marc_subfield_str(m_impl->mt, subfield_mark);
  yaz_marc_endline_str(m_impl->mt, field_end);
  if (encoding != "utf-8") {
    m_impl->cd = yaz_iconv_open("utf-8", encoding.c_str());
    if (m_impl->cd) yaz_marc_iconv(m_impl->mt, m_impl->cd);
  }
}

marc_iso2709_parser::~marc_iso2709_parser() = default;

bool marc_iso2709_parser::parse(marc_record& record) {
  impl& state = *m_impl;
  record.damaged = false;
  record.damage.clear();
  record.conversion_loss.clear();
  const std::string_view raw = record.raw;
  record.regular = parse_iso2709(raw, record.structure);
  if (!record.regular) {
    if (!read_with_yaz(state.mt, state.line, record)) return false;
  } else {
    // The fields and subfields are reused, so that a long run does not allocate per record.
    record.fields.resize(record.structure.fields.size());
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
      const iso2709_field& from = record.structure.fields[i];
      marc_field& field = record.fields[i];
      field.tag.assign(from.tag.of(raw));
      field.control = from.control;
      if (from.control) {
        if (!state.text(from.data.of(raw), field.data))
          mark_damaged(record, field.tag + ": not text in the records' character set");
        field.indicators.clear();
        field.subfields.clear();
        continue;
      }
      field.data.clear();
      field.indicators.assign(from.indicators.of(raw));
      field.subfields.resize(from.count);
      for (std::size_t k = 0; k < from.count; ++k) {
        const iso2709_subfield& sub = record.structure.subfields[from.first + k];
        field.subfields[k].code.assign(sub.code.of(raw));
        if (!state.text(sub.data.of(raw), field.subfields[k].data))
          mark_damaged(record, field.tag + "$" + field.subfields[k].code + ": not text in the records' character set");
      }
    }
  }
  // The leader as stored: the line writer may set the coding byte for the converted text.
  if (raw.size() >= leader_size) record.leader.assign(raw.substr(0, leader_size));
  return true;
}

bool marc_iso2709_parser::parse_with_yaz(marc_record& record) {
  record.regular = false;
  record.damaged = false;
  record.damage.clear();
  record.conversion_loss.clear();
  if (!read_with_yaz(m_impl->mt, m_impl->line, record)) return false;
  if (record.raw.size() >= leader_size) record.leader.assign(record.raw.substr(0, leader_size));
  return true;
}

struct marc_reader::impl {
  std::istream* stream = nullptr;
  std::string_view memory;  // the input when it is in memory
  std::string buffer;       // read from the stream: bytes [begin, end) not yet taken
  std::size_t begin = 0;
  std::size_t taken = 0;  // bytes of the input before begin
  bool unreadable_input = false;
  marc_format format = marc_format::iso2709;
  std::size_t position = 0;
  std::string trailer;
  yaz_marc_t mt = yaz_marc_create();
  yaz_iconv_t cd = nullptr;
  WRBUF line = wrbuf_alloc();
  std::unique_ptr<marc_iso2709_parser> parser;
  std::string document;  // MARCXML read from the stream
  xmlDoc* doc = nullptr;
  std::vector<xmlNode*> records;

  ~impl() {
    wrbuf_destroy(line);
    yaz_marc_destroy(mt);  // leaves cd open
    if (cd) yaz_iconv_close(cd);
    if (doc) xmlFreeDoc(doc);
  }

  // The bytes not yet taken, at least wanted of them when the input has so many.
  std::string_view window(std::size_t wanted) {
    if (!stream) return memory.substr(taken);
    while (buffer.size() - begin < wanted && *stream) {
      if (begin > 0) {
        buffer.erase(0, begin);
        begin = 0;
      }
      const std::size_t have = buffer.size();
      const std::size_t block = std::max<std::size_t>(wanted - have, 1 << 20);
      buffer.resize(have + block);
      stream->read(buffer.data() + have, static_cast<std::streamsize>(block));
      buffer.resize(have + static_cast<std::size_t>(stream->gcount()));
      if (stream->bad()) unreadable_input = true;
    }
    return std::string_view(buffer).substr(begin);
  }

  void take(std::size_t count) {
    taken += count;
    if (stream) begin += count;
  }
};

marc_reader::marc_reader(std::istream& input, marc_format format, const std::string& encoding,
                         std::string read_ahead)
    : m_impl(std::make_unique<impl>()) {
  m_impl->stream = &input;
  m_impl->buffer = std::move(read_ahead);
  if (format == marc_format::marcxml) {
    m_impl->document = std::move(m_impl->buffer);
    m_impl->buffer.clear();
    m_impl->document.append(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
    m_impl->memory = m_impl->document;
    m_impl->stream = nullptr;
    if (input.bad()) m_error = "the input cannot be read";
  }
  if (m_error.empty()) open(format, encoding);
}

marc_reader::marc_reader(std::string_view input, marc_format format, const std::string& encoding)
    : m_impl(std::make_unique<impl>()) {
  m_impl->memory = input;
  open(format, encoding);
}

void marc_reader::open(marc_format format, const std::string& encoding) {
  m_impl->format = format;
  yaz_marc_subfield_str(m_impl->mt, subfield_mark);
  yaz_marc_endline_str(m_impl->mt, field_end);
  if (format == marc_format::iso2709) {
    if (encoding != "utf-8") {
      m_impl->cd = yaz_iconv_open("utf-8", encoding.c_str());
      if (!m_impl->cd) {
        m_error = "the character set " + encoding + " cannot be converted";
        return;
      }
      yaz_marc_iconv(m_impl->mt, m_impl->cd);
    }
    m_impl->parser = std::make_unique<marc_iso2709_parser>(encoding);
    return;
  }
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

marc_reader::~marc_reader() = default;

std::string_view marc_reader::trailer() const { return m_impl->trailer; }

std::string_view marc_reader::document() const { return m_impl->memory; }

std::string marc_reader::unreadable(const marc_record& record) {
  return "record " + std::to_string(record.position) + " at byte " + std::to_string(record.offset) +
         ": not a readable ISO 2709 record";
}

bool marc_reader::next(marc_record& record, bool fields) {
  if (failed()) return false;
  impl& state = *m_impl;
  record.position = record.offset = 0;
  record.line = 0;
  record.raw.clear();
  record.gap.clear();
  record.damaged = false;
  record.damage.clear();
  record.conversion_loss.clear();
  record.regular = false;
  if (state.format == marc_format::iso2709) {
    std::string_view available = state.window(1);
    while (!available.empty() && is_gap(available.front())) {
      std::size_t gap_size = 0;
      while (gap_size < available.size() && is_gap(available[gap_size])) ++gap_size;
      record.gap.append(available.substr(0, gap_size));
      state.take(gap_size);
      available = state.window(1);
    }
    if (state.unreadable_input) {
      m_error = "the input cannot be read";
      return false;
    }
    if (available.empty()) {
      state.trailer = std::move(record.gap);
      record.gap.clear();
      return false;
    }
    // The leader gives the record's length; YAZ decides about one whose leader does not.
    std::size_t length = iso2709_record_length(state.window(5));
    if (length > leader_size) available = state.window(length);
    if (length <= leader_size || available.size() < length) {
      // An ISO 2709 record length has five digits: the window holds all that YAZ may take.
      available = state.window(100000);
      yaz_marc_reset(state.mt);
      const int read_length = yaz_marc_read_iso2709(
          state.mt, available.data(),
          available.size() > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(available.size()));
      length = read_length > 0 ? static_cast<std::size_t>(read_length) : 0;
    }
    if (length == 0 || length > available.size()) {
      record.position = state.position + 1;
      record.offset = state.taken;
      m_error = unreadable(record);
      return false;
    }
    record.position = ++state.position;
    record.offset = state.taken;
    record.raw.assign(available.substr(0, length));
    state.take(length);
    if (!fields) return true;
    if (!state.parser->parse(record)) {
      m_error = unreadable(record);
      return false;
    }
    return true;
  }
  if (state.position == state.records.size()) return false;
  xmlNode* node = state.records[state.position];
  record.position = ++state.position;
  record.line = xmlGetLineNo(node);
  read_xml_record(node, record);
  return true;
}

}  // namespace zzh
