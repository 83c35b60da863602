// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Records for the record tests, made with YAZ's own construction API and writers, so that fixtures
// never pass through the code under test; the tables are those of session_fixture.h.
#pragma once

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/session_fixture.h"
#include "util/text_utils.h"

namespace zzh::test {

/// A record for YAZ: fields as {tag, indicators, {code, data}...} or {tag, control data}.
struct fixture_field {
  std::string tag;
  std::string indicators;  // data field; "" with control_data for a control field
  std::vector<std::pair<std::string, std::string>> subfields;
  std::string control_data = {};
};
using fixture_record = std::vector<fixture_field>;

/// The records written by YAZ in the given mode (YAZ_MARC_ISO2709 or YAZ_MARC_MARCXML), their UTF-8
/// text converted to as_encoding.
inline std::string yaz_records(const std::vector<fixture_record>& records, int li_mode,
                               const char* as_encoding = "utf-8") {
  yaz_marc_t mt = yaz_marc_create();
  yaz_iconv_t cd = std::string(as_encoding) == "utf-8" ? nullptr : yaz_iconv_open(as_encoding, "utf-8");
  if (cd) yaz_marc_iconv(mt, cd);
  yaz_marc_xml(mt, li_mode);
  if (li_mode == YAZ_MARC_MARCXML) yaz_marc_enable_collection(mt);
  WRBUF w = wrbuf_alloc();
  for (const auto& lo_record : records) {
    yaz_marc_reset(mt);
    int a, b, c, d, e, f;
    yaz_marc_set_leader(mt, "00000nam0 2200000   450 ", &a, &b, &c, &d, &e, &f);
    for (const auto& lo_field : lo_record) {
      if (lo_field.indicators.empty()) {
        yaz_marc_add_controlfield(mt, lo_field.tag.c_str(), lo_field.control_data.data(),
                                  lo_field.control_data.size());
        continue;
      }
      yaz_marc_add_datafield(mt, lo_field.tag.c_str(), lo_field.indicators.data(),
                             lo_field.indicators.size());
      for (const auto& [code, data] : lo_field.subfields) {
        const std::string ls = code + data;
        yaz_marc_add_subfield(mt, ls.data(), ls.size());
      }
    }
    yaz_marc_write_mode(mt, w);
  }
  yaz_marc_write_trailer(mt, w);
  std::string ls_out(wrbuf_buf(w), wrbuf_len(w));
  wrbuf_destroy(w);
  yaz_marc_destroy(mt);
  if (cd) yaz_iconv_close(cd);
  return ls_out;
}

}  // namespace zzh::test
