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

#include "tests/records/commands/report_lines.h"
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
/// text converted to `encoding`.
inline std::string yaz_records(const std::vector<fixture_record>& records, int mode,
                               const char* encoding = "utf-8") {
  yaz_marc_t mt = yaz_marc_create();
  yaz_iconv_t cd = std::string(encoding) == "utf-8" ? nullptr : yaz_iconv_open(encoding, "utf-8");
  if (cd) yaz_marc_iconv(mt, cd);
  yaz_marc_xml(mt, mode);
  if (mode == YAZ_MARC_MARCXML) yaz_marc_enable_collection(mt);
  WRBUF w = wrbuf_alloc();
  for (const auto& record : records) {
    yaz_marc_reset(mt);
    int a, b, c, d, e, f;
    yaz_marc_set_leader(mt, "00000nam0 2200000   450 ", &a, &b, &c, &d, &e, &f);
    for (const auto& field : record) {
      if (field.indicators.empty()) {
        yaz_marc_add_controlfield(mt, field.tag.c_str(), field.control_data.data(),
                                  field.control_data.size());
        continue;
      }
      yaz_marc_add_datafield(mt, field.tag.c_str(), field.indicators.data(),
                             field.indicators.size());
      for (const auto& [code, data] : field.subfields) {
        const std::string subfield = code + data;
        yaz_marc_add_subfield(mt, subfield.data(), subfield.size());
      }
    }
    yaz_marc_write_mode(mt, w);
  }
  yaz_marc_write_trailer(mt, w);
  std::string out(wrbuf_buf(w), wrbuf_len(w));
  wrbuf_destroy(w);
  yaz_marc_destroy(mt);
  if (cd) yaz_iconv_close(cd);
  return out;
}

}  // namespace zzh::test
