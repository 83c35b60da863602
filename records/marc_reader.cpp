// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/marc_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <cctype>
#include <vector>

namespace zzh {

namespace {

// Separators asked of YAZ's line writer: the ISO 2709 subfield delimiter and field terminator, which
// no field text can hold, so the writer's output splits without doubt.
constexpr char subfield_mark = '\x1F';
constexpr char field_end = '\x1E';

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
        const auto remark =
            text.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        record.damage = std::string(remark.substr(0, remark.rfind(')')));
      }
      text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      continue;
    }
    const auto end = text.find(field_end);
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
      const auto first = line.find(subfield_mark);
      field.indicators.assign(line.substr(0, first));
      line.remove_prefix(first == std::string_view::npos ? line.size() : first);
      while (!line.empty()) {
        line.remove_prefix(1);
        const auto next = line.find(subfield_mark);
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

bool is_record_element(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST "record") == 0;
}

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
};

marc_iso2709_parser::marc_iso2709_parser(const std::string& encoding) : m_impl(std::make_unique<impl>()) {
  yaz_marc_subfield_str(m_impl->mt, "\x1F");
  yaz_marc_endline_str(m_impl->mt, "\x1E");
  if (encoding != "utf-8") {
    m_impl->cd = yaz_iconv_open("utf-8", encoding.c_str());
    if (m_impl->cd) yaz_marc_iconv(m_impl->mt, m_impl->cd);
  }
}

marc_iso2709_parser::~marc_iso2709_parser() = default;

bool marc_iso2709_parser::parse(marc_record& record) {
  impl& lo = *m_impl;
  yaz_marc_reset(lo.mt);
  wrbuf_rewind(lo.line);
  record.damaged = false;
  record.damage.clear();
  if (yaz_marc_read_iso2709(lo.mt, record.raw.data(), static_cast<int>(record.raw.size())) <= 0) return false;
  yaz_marc_write_line(lo.mt, lo.line);
  parse_line_form(std::string_view(wrbuf_buf(lo.line), wrbuf_len(lo.line)), record);
  // The leader as stored: the line writer may set the coding byte for the converted text.
  if (record.raw.size() >= 24) record.leader.assign(record.raw.substr(0, 24));
  return true;
}

struct marc_reader::impl {
  std::string_view input;
  marc_format format;
  std::size_t pos = 0;
  std::size_t position = 0;
  yaz_marc_t mt = yaz_marc_create();
  yaz_iconv_t cd = nullptr;
  WRBUF line = wrbuf_alloc();
  xmlDoc* doc = nullptr;
  std::vector<xmlNode*> records;

  ~impl() {
    wrbuf_destroy(line);
    yaz_marc_destroy(mt);  // leaves cd open
    if (cd) yaz_iconv_close(cd);
    if (doc) xmlFreeDoc(doc);
  }
};

marc_reader::marc_reader(std::string_view input, marc_format format, const std::string& encoding)
    : m_impl(std::make_unique<impl>()) {
  m_impl->input = input;
  m_impl->format = format;
  yaz_marc_subfield_str(m_impl->mt, "\x1F");
  yaz_marc_endline_str(m_impl->mt, "\x1E");
  if (format == marc_format::iso2709) {
    if (encoding != "utf-8") {
      m_impl->cd = yaz_iconv_open("utf-8", encoding.c_str());
      if (!m_impl->cd) {
        m_error = "the character set " + encoding + " cannot be converted";
        return;
      }
      yaz_marc_iconv(m_impl->mt, m_impl->cd);
    }
    return;
  }
  // No network and no external entities: a record file never needs them.
  m_impl->doc = xmlReadMemory(input.data(), static_cast<int>(input.size()), nullptr,
                              encoding == "utf-8" ? nullptr : encoding.c_str(),
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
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

std::string_view marc_reader::trailer() const {
  return m_impl->format == marc_format::iso2709 ? m_impl->input.substr(m_impl->pos) : std::string_view();
}

bool marc_reader::next(marc_record& record, bool fields) {
  if (failed()) return false;
  impl& lo = *m_impl;
  record.position = record.offset = 0;
  record.line = 0;
  record.raw = record.gap = {};
  record.damaged = false;
  record.damage.clear();
  yaz_marc_reset(lo.mt);
  wrbuf_rewind(lo.line);
  if (lo.format == marc_format::iso2709) {
    std::size_t start = lo.pos;
    while (start < lo.input.size() && is_gap(lo.input[start])) ++start;
    if (start == lo.input.size()) return false;
    const std::size_t left = lo.input.size() - start;
    const int length = yaz_marc_read_iso2709(
        lo.mt, lo.input.data() + start, left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(left));
    if (length <= 0 || static_cast<std::size_t>(length) > left) {
      m_error = "record " + std::to_string(lo.position + 1) + " at byte " + std::to_string(start) +
                ": not a readable ISO 2709 record";
      return false;
    }
    record.position = ++lo.position;
    record.offset = start;
    record.gap = lo.input.substr(lo.pos, start - lo.pos);
    record.raw = lo.input.substr(start, static_cast<std::size_t>(length));
    lo.pos = start + static_cast<std::size_t>(length);
    if (!fields) return true;
  } else {
    if (lo.position == lo.records.size()) return false;
    xmlNode* node = lo.records[lo.position];
    record.position = ++lo.position;
    record.line = xmlGetLineNo(node);
    if (yaz_marc_read_xml(lo.mt, node) != 0) {
      m_error = "record " + std::to_string(record.position) + " at line " + std::to_string(record.line) +
                ": not a readable MARCXML record";
      return false;
    }
  }
  yaz_marc_write_line(lo.mt, lo.line);
  parse_line_form(std::string_view(wrbuf_buf(lo.line), wrbuf_len(lo.line)), record);
  // The leader as stored: the line writer may set the coding byte for the converted text.
  if (!record.raw.empty() && record.raw.size() >= 24) record.leader = std::string(record.raw.substr(0, 24));
  return true;
}

}  // namespace zzh
