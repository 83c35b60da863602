// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/yaz_writer.h"

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

namespace zzh {

namespace {

constexpr std::size_t leader_size = 24;

}  // namespace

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
  if (format == marc_format::marcxml) yaz_marc_enable_collection(m_impl->mt);
  if (as_encoding != "utf-8") {
    m_impl->cd = yaz_iconv_open(as_encoding.c_str(), "utf-8");
    m_impl->ok = m_impl->cd != nullptr;
    if (m_impl->cd) yaz_marc_iconv(m_impl->mt, m_impl->cd);
  }
}

marc_yaz_writer::~marc_yaz_writer() = default;

bool marc_yaz_writer::ok() const { return m_impl->ok; }

bool marc_yaz_writer::write(const marc_record& record, std::string& ls_out) {
  impl& lo = *m_impl;
  yaz_marc_reset(lo.mt);
  int li_ind = 0, li_id = 0, li_base = 0, li_len = 0, li_start = 0, li_impl = 0;
  std::string ls_leader = record.leader;
  ls_leader.resize(leader_size, ' ');
  yaz_marc_set_leader(lo.mt, ls_leader.c_str(), &li_ind, &li_id, &li_base, &li_len, &li_start, &li_impl);
  for (const auto& lo_field : record.fields) {
    if (lo_field.control) {
      yaz_marc_add_controlfield(lo.mt, lo_field.tag.c_str(), lo_field.data.data(), lo_field.data.size());
      continue;
    }
    yaz_marc_add_datafield(lo.mt, lo_field.tag.c_str(), lo_field.indicators.data(),
                           lo_field.indicators.size());
    for (const auto& lo_sub : lo_field.subfields) {
      const std::string ls_code_data = lo_sub.code + lo_sub.data;
      yaz_marc_add_subfield(lo.mt, ls_code_data.data(), ls_code_data.size());
    }
  }
  wrbuf_rewind(lo.buf);
  if (yaz_marc_write_mode(lo.mt, lo.buf) != 0) return false;
  ls_out.append(wrbuf_buf(lo.buf), wrbuf_len(lo.buf));
  return true;
}

void marc_yaz_writer::finish(std::string& ls_out) {
  wrbuf_rewind(m_impl->buf);
  yaz_marc_write_trailer(m_impl->mt, m_impl->buf);
  ls_out.append(wrbuf_buf(m_impl->buf), wrbuf_len(m_impl->buf));
}

}  // namespace zzh
