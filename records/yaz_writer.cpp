// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/yaz_writer.h"

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include "records/iso2709_layout.h"

namespace zzh {

// Turns MARC records into ISO 2709 or MARCXML bytes with YAZ. The constructor fixes the output
// format and the converter; write then builds each record in mt, renders it into buf and appends
// the result to the caller's string, and finish adds the closing part after the last record. ok is
// to be checked first: without a converter for the encoding, text would go out unconverted.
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

marc_yaz_writer::marc_yaz_writer(marc_format format, const std::string& encoding)
    : m_impl(std::make_unique<impl>()) {
  yaz_marc_xml(m_impl->mt, format == marc_format::marcxml ? YAZ_MARC_MARCXML : YAZ_MARC_ISO2709);
  // Puts all records inside one <collection> element, which finish closes.
  if (format == marc_format::marcxml) yaz_marc_enable_collection(m_impl->mt);
  if (encoding != "utf-8") {
    // The target encoding comes first, then the source.
    m_impl->cd = yaz_iconv_open(encoding.c_str(), "utf-8");
    m_impl->ok = m_impl->cd != nullptr;
    if (m_impl->cd) yaz_marc_iconv(m_impl->mt, m_impl->cd);
  }
}

// Defined here because destroying the unique_ptr needs the complete impl.
marc_yaz_writer::~marc_yaz_writer() = default;

bool marc_yaz_writer::ok() const { return m_impl->ok; }

bool marc_yaz_writer::write(const marc_record& record, std::string& out) {
  impl& state = *m_impl;
  // The handle is reused, so the previous record's fields must go first.
  yaz_marc_reset(state.mt);
  int indicator_count = 0, identifier_length = 0, base_address = 0, len_width = 0, start_width = 0, impl_width = 0;
  std::string leader = record.leader;
  // YAZ reads a leader of fixed length, so a short one is padded with spaces and a long one cut.
  leader.resize(leader_size, ' ');
  yaz_marc_set_leader(state.mt, leader.c_str(), &indicator_count, &identifier_length, &base_address, &len_width, &start_width, &impl_width);
  for (const auto& field : record.fields) {
    if (field.control) {
      yaz_marc_add_controlfield(state.mt, field.tag.c_str(), field.data.data(), field.data.size());
      continue;
    }
    yaz_marc_add_datafield(state.mt, field.tag.c_str(), field.indicators.data(),
                           field.indicators.size());
    for (const auto& sub : field.subfields) {
      // YAZ takes code and data as one run: "a" and "Title" go in as "aTitle".
      const std::string code_data = sub.code + sub.data;
      yaz_marc_add_subfield(state.mt, code_data.data(), code_data.size());
    }
  }
  wrbuf_rewind(state.buf);
  // On failure out is left as it was, without half a record.
  if (yaz_marc_write_mode(state.mt, state.buf) != 0) return false;
  out.append(wrbuf_buf(state.buf), wrbuf_len(state.buf));
  return true;
}

void marc_yaz_writer::finish(std::string& out) {
  wrbuf_rewind(m_impl->buf);
  yaz_marc_write_trailer(m_impl->mt, m_impl->buf);
  out.append(wrbuf_buf(m_impl->buf), wrbuf_len(m_impl->buf));
}

}  // namespace zzh
