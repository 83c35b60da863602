// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/yaz_writer.h"

// libxml2, which YAZ links to write MARCXML: its own test of the characters XML may hold decides
// what a conversion to MARCXML cannot carry.
#include <libxml/chvalid.h>
#include <libxml/xmlstring.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>
#include <utf8.h>

#include <algorithm>
#include <cctype>

#include "records/formats/iso2709_layout.h"
#include "records/formats/iso2709_parser.h"

namespace zzh {

struct marc_yaz_writer::impl {
  yaz_marc_t mt = yaz_marc_create();
  yaz_iconv_t cd = nullptr;
  WRBUF buf = wrbuf_alloc();
  WRBUF scratch = wrbuf_alloc();
  bool ok = true;
  bool xml = false;
  bool any = false;  // a record was written
  std::string encoding;
  std::size_t written_size = 0;  // the bytes of the text carries() last took, in the output's character set
  ~impl() {
    wrbuf_destroy(scratch);
    wrbuf_destroy(buf);
    yaz_marc_destroy(mt);
    if (cd) yaz_iconv_close(cd);
  }

  // What opens a MARCXML document: nothing in UTF-8, XML's own character set; in another, the
  // declaration that names it, without which no XML reader takes the document.
  std::string declaration() const {
    if (encoding == "utf-8") return {};
    std::string name = encoding;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "<?xml version=\"1.0\" encoding=\"" + name + "\"?>\n";
  }

  // Whether the UTF-8 text can be written as it is: every character has a place in the output's
  // character set, and MARCXML holds only XML 1.0 characters (no control characters but tab and
  // line ends). YAZ's writers would otherwise drop the rest of the text, or write a document nobody
  // can read.
  bool carries(const std::string& text, const std::string& where, std::string& error) {
    const std::string place = where.empty() ? std::string() : where + ": ";
    if (xml) {
      for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          error = place + "a control character that MARCXML cannot hold";
          return false;
        }
      // Strictly: libxml2's own check lets overlong forms (E0 90 8D) through, which no reader
      // of the document then takes back as they were.
      if (!utf8::is_valid(text.begin(), text.end())) {
        error = place + "not valid UTF-8";
        return false;
      }
      // Valid UTF-8 still holds code points that XML has no place for (U+FFFE, U+FFFF).
      const auto* at = reinterpret_cast<const unsigned char*>(text.data());
      for (std::size_t left = text.size(); left > 0;) {
        int length = static_cast<int>(std::min<std::size_t>(left, 4));
        const int c = xmlGetUTF8Char(at, &length);
        if (c < 0 || length <= 0 || !xmlIsCharQ(c)) {
          error = place + "a character that MARCXML cannot hold";
          return false;
        }
        at += length;
        left -= static_cast<std::size_t>(length);
      }
    }
    written_size = text.size();
    if (!cd) return true;
    wrbuf_rewind(scratch);
    const bool converted = wrbuf_iconv_write2(scratch, cd, text.data(), text.size(), wrbuf_write) == 0;
    wrbuf_iconv_reset(scratch, cd);
    written_size = wrbuf_len(scratch);
    if (!converted) error = place + "text that " + encoding + " cannot hold";
    return converted;
  }

  // Whether every text of the record can be written as it is (carries), and its longest field as
  // the output holds it (with its terminator), which the directory's length digits must hold.
  bool carries_record(const marc_record& record, std::size_t& longest, const std::string*& longest_tag,
                      std::string& error) {
    if (!carries(record.leader, "the leader", error)) return false;
    for (const auto& field : record.fields) {
      if (!carries(field.tag, "", error) || !carries(field.control ? field.data : field.indicators, field.tag, error))
        return false;
      std::size_t size = written_size + 1;
      for (const auto& sub : field.subfields) {
        if (!carries(sub.code, field.tag, error)) return false;
        size += 1 + written_size;
        if (!carries(sub.data, field.tag + "$" + sub.code, error)) return false;
        size += written_size;
      }
      if (size > longest) {
        longest = size;
        longest_tag = &field.tag;
      }
    }
    return true;
  }

  // The record built anew in YAZ's own (yaz_marc_add_*) and written into buf; false when YAZ cannot.
  bool write_with_yaz(const marc_record& record) {
    yaz_marc_reset(mt);
    int indicator_count = 0, identifier_length = 0, base_address = 0, len_width = 0, start_width = 0,
        impl_width = 0;
    std::string leader = record.leader;
    leader.resize(leader_size, ' ');
    yaz_marc_set_leader(mt, leader.c_str(), &indicator_count, &identifier_length, &base_address, &len_width,
                        &start_width, &impl_width);
    for (const auto& field : record.fields) {
      if (field.control) {
        yaz_marc_add_controlfield(mt, field.tag.c_str(), field.data.data(), field.data.size());
        continue;
      }
      yaz_marc_add_datafield(mt, field.tag.c_str(), field.indicators.data(), field.indicators.size());
      for (const auto& sub : field.subfields) {
        const std::string code_data = sub.code + sub.data;
        yaz_marc_add_subfield(mt, code_data.data(), code_data.size());
      }
    }
    wrbuf_rewind(buf);
    return yaz_marc_write_mode(mt, buf) == 0;
  }

  // Whether YAZ's ISO 2709 reads back as it was laid out: YAZ writes a field longer than the
  // leader's entry map allows with more digits than the map gives, and so a directory nobody can
  // read. False with error saying why (the longest field, when it is too long).
  static bool regular_output(std::string_view written, std::size_t longest, const std::string* longest_tag,
                             std::string& error) {
    thread_local iso2709_structure structure;
    const char* why = nullptr;
    if (parse_iso2709(written, structure, &why)) return true;
    std::size_t length_width = 0;
    std::size_t limit = 1;
    if (written.size() > 20 && read_number(written.substr(20, 1), length_width))
      for (std::size_t i = 0; i < length_width; ++i) limit *= 10;
    if (longest_tag && longest >= limit)
      error = "field " + *longest_tag + " is too long for the directory (" + std::to_string(longest) + " bytes)";
    else
      error = std::string("YAZ writes it as an irregular ISO 2709 record (") + why + ")";
    return false;
  }

  // The written record appended; in MARCXML after the declaration that opens the document.
  void append(std::string_view written, std::string& out) {
    if (xml && !any) out += declaration();
    if (xml) {
      // A carriage return that XML holds as it is reads back as a line feed (XML folds line ends):
      // as a character reference it stays. YAZ writes none of its own, and the tags, indicators and
      // codes hold none, so each one is field text.
      for (const char c : written) {
        if (c == '\r')
          out += "&#13;";
        else
          out += c;
      }
    } else {
      out.append(written);
    }
    any = true;
  }
};

marc_yaz_writer::marc_yaz_writer(marc_format format, const std::string& encoding)
    : m_impl(std::make_unique<impl>()) {
  yaz_marc_xml(m_impl->mt, format == marc_format::marcxml ? YAZ_MARC_MARCXML : YAZ_MARC_ISO2709);
  m_impl->xml = format == marc_format::marcxml;
  m_impl->encoding = encoding;
  if (format == marc_format::marcxml) yaz_marc_enable_collection(m_impl->mt);
  if (encoding != "utf-8") {
    m_impl->cd = yaz_iconv_open(encoding.c_str(), "utf-8");
    m_impl->ok = m_impl->cd != nullptr;
    if (m_impl->cd) yaz_marc_iconv(m_impl->mt, m_impl->cd);
  }
}

marc_yaz_writer::~marc_yaz_writer() = default;

bool marc_yaz_writer::ok() const { return m_impl->ok; }

bool marc_yaz_writer::write(const marc_record& record, std::string& out, std::string& error) {
  impl& state = *m_impl;
  std::size_t longest = 0;
  const std::string* longest_tag = nullptr;
  if (!state.carries_record(record, longest, longest_tag, error)) return false;
  if (!state.write_with_yaz(record)) {
    error = "YAZ cannot write this record";
    return false;
  }
  const std::string_view written(wrbuf_buf(state.buf), wrbuf_len(state.buf));
  if (!state.xml && written.size() > 99999) {
    error = "the record is too long for ISO 2709";
    return false;
  }
  if (!state.xml && !impl::regular_output(written, longest, longest_tag, error)) return false;
  state.append(written, out);
  return true;
}

void marc_yaz_writer::finish(std::string& out) {
  // YAZ opens the collection with its first record: without one, its end tag alone is no document.
  if (m_impl->xml && !m_impl->any) {
    out += m_impl->declaration();
    out += "<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n</collection>\n";
    return;
  }
  wrbuf_rewind(m_impl->buf);
  yaz_marc_write_trailer(m_impl->mt, m_impl->buf);
  out.append(wrbuf_buf(m_impl->buf), wrbuf_len(m_impl->buf));
}

}  // namespace zzh
