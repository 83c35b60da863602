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
void parse_line_form(std::string_view as_text, marc_record& record) {
  const auto li_leader_end = as_text.find('\n');
  record.leader.assign(as_text.substr(0, li_leader_end));
  as_text.remove_prefix(li_leader_end == std::string_view::npos ? as_text.size() : li_leader_end + 1);
  std::size_t li_fields = 0;
  while (!as_text.empty()) {
    if (as_text.front() == '\n') {
      as_text.remove_prefix(1);
      continue;
    }
    if (as_text.front() == '(') {
      const auto li_end = as_text.find('\n');
      if (!record.damaged) {
        record.damaged = true;
        const auto ls_remark =
            as_text.substr(1, li_end == std::string_view::npos ? std::string_view::npos : li_end - 1);
        record.damage = std::string(ls_remark.substr(0, ls_remark.rfind(')')));
      }
      as_text.remove_prefix(li_end == std::string_view::npos ? as_text.size() : li_end + 1);
      continue;
    }
    const auto li_end = as_text.find(field_end);
    std::string_view ls_line = as_text.substr(0, li_end);
    as_text.remove_prefix(li_end == std::string_view::npos ? as_text.size() : li_end + 1);
    if (li_fields == record.fields.size()) record.fields.emplace_back();
    marc_field& lo_field = record.fields[li_fields++];
    lo_field.tag.assign(ls_line.substr(0, 3));
    ls_line.remove_prefix(std::min<std::size_t>(ls_line.size(), 4));
    // YAZ keeps tags 001-009 as control fields, as MARC21 and UNIMARC define them.
    lo_field.control = lo_field.tag.size() == 3 && lo_field.tag[0] == '0' && lo_field.tag[1] == '0';
    std::size_t li_subs = 0;
    if (lo_field.control) {
      lo_field.data.assign(ls_line);
      lo_field.indicators.clear();
    } else {
      lo_field.data.clear();
      const auto li_first = ls_line.find(subfield_mark);
      lo_field.indicators.assign(ls_line.substr(0, li_first));
      ls_line.remove_prefix(li_first == std::string_view::npos ? ls_line.size() : li_first);
      while (!ls_line.empty()) {
        ls_line.remove_prefix(1);
        const auto li_next = ls_line.find(subfield_mark);
        std::string_view ls_sub = ls_line.substr(0, li_next);
        ls_line.remove_prefix(li_next == std::string_view::npos ? ls_line.size() : li_next);
        if (li_subs == lo_field.subfields.size()) lo_field.subfields.emplace_back();
        marc_subfield& lo_sub = lo_field.subfields[li_subs++];
        // The code (one byte for every identifier length in use), one space, then the data.
        lo_sub.code.assign(ls_sub.substr(0, 1));
        ls_sub.remove_prefix(std::min<std::size_t>(ls_sub.size(), 2));
        lo_sub.data.assign(ls_sub);
      }
    }
    lo_field.subfields.resize(li_subs);
  }
  record.fields.resize(li_fields);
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

marc_format detect_marc_format(std::string_view as_input) {
  if (as_input.substr(0, 3) == "\xEF\xBB\xBF") as_input.remove_prefix(3);
  for (const char c : as_input) {
    if (c == '<') return marc_format::marcxml;
    if (!std::isspace(static_cast<unsigned char>(c))) break;
  }
  return marc_format::iso2709;
}

std::string marc_encoding_name(std::string_view as_name) {
  std::string ls_folded;
  for (const char c : as_name)
    if (c != '-' && c != '_') ls_folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ls_folded == "utf8") return "utf-8";
  if (ls_folded == "gbk" || ls_folded == "cp936") return "gbk";
  if (ls_folded == "gb18030") return "gb18030";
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

marc_iso2709_parser::marc_iso2709_parser(const std::string& as_encoding) : m_impl(std::make_unique<impl>()) {
  yaz_marc_subfield_str(m_impl->mt, "\x1F");
  yaz_marc_endline_str(m_impl->mt, "\x1E");
  if (as_encoding != "utf-8") {
    m_impl->cd = yaz_iconv_open("utf-8", as_encoding.c_str());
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

marc_reader::marc_reader(std::string_view as_input, marc_format format, const std::string& as_encoding)
    : m_impl(std::make_unique<impl>()) {
  m_impl->input = as_input;
  m_impl->format = format;
  yaz_marc_subfield_str(m_impl->mt, "\x1F");
  yaz_marc_endline_str(m_impl->mt, "\x1E");
  if (format == marc_format::iso2709) {
    if (as_encoding != "utf-8") {
      m_impl->cd = yaz_iconv_open("utf-8", as_encoding.c_str());
      if (!m_impl->cd) {
        m_error = "the character set " + as_encoding + " cannot be converted";
        return;
      }
      yaz_marc_iconv(m_impl->mt, m_impl->cd);
    }
    return;
  }
  // No network and no external entities: a record file never needs them.
  m_impl->doc = xmlReadMemory(as_input.data(), static_cast<int>(as_input.size()), nullptr,
                              as_encoding == "utf-8" ? nullptr : as_encoding.c_str(),
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!m_impl->doc) {
    const xmlError* lp_error = xmlGetLastError();
    m_error = "not a well-formed XML document";
    if (lp_error) {
      std::string ls_message = lp_error->message ? lp_error->message : "";
      while (!ls_message.empty() && ls_message.back() == '\n') ls_message.pop_back();
      m_error = "line " + std::to_string(lp_error->line) + ": " + ls_message;
    }
    return;
  }
  collect_records(xmlDocGetRootElement(m_impl->doc), m_impl->records);
}

marc_reader::~marc_reader() = default;

std::string_view marc_reader::trailer() const {
  return m_impl->format == marc_format::iso2709 ? m_impl->input.substr(m_impl->pos) : std::string_view();
}

bool marc_reader::next(marc_record& record, bool lb_fields) {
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
    std::size_t li_start = lo.pos;
    while (li_start < lo.input.size() && is_gap(lo.input[li_start])) ++li_start;
    if (li_start == lo.input.size()) return false;
    const std::size_t li_left = lo.input.size() - li_start;
    const int li_length = yaz_marc_read_iso2709(
        lo.mt, lo.input.data() + li_start, li_left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(li_left));
    if (li_length <= 0 || static_cast<std::size_t>(li_length) > li_left) {
      m_error = "record " + std::to_string(lo.position + 1) + " at byte " + std::to_string(li_start) +
                ": not a readable ISO 2709 record";
      return false;
    }
    record.position = ++lo.position;
    record.offset = li_start;
    record.gap = lo.input.substr(lo.pos, li_start - lo.pos);
    record.raw = lo.input.substr(li_start, static_cast<std::size_t>(li_length));
    lo.pos = li_start + static_cast<std::size_t>(li_length);
    if (!lb_fields) return true;
  } else {
    if (lo.position == lo.records.size()) return false;
    xmlNode* lp_node = lo.records[lo.position];
    record.position = ++lo.position;
    record.line = xmlGetLineNo(lp_node);
    if (yaz_marc_read_xml(lo.mt, lp_node) != 0) {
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
