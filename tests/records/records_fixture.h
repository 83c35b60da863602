// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Small tables for the record tests, built in code: two polyphonic surnames (翟 di2/zhai2, 曾
// ceng2/zeng1), an ordinary one and a compound one; a session over them; and records made with YAZ's
// own construction API and writers, so fixtures never pass through the code under test.
#pragma once

#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <memory>
#include <string>
#include <vector>

#include "data/guf_decode_file.h"
#include "engine/guf_get_authornumber.h"
#include "engine/session.h"
#include "util/text_utils.h"

namespace zzh::test {

inline std::shared_ptr<const loaded_tables> record_tables() {
  struct row {
    const char *word, *py, *segment;
    int mainno, ff;
  };
  const row rows[] = {
      {"白", "bai2", "A", 50, 0},     {"曾", "ceng2", "A", 100, 0},  {"翟", "di2", "A", 150, 0},
      {"欧阳", "ou1yang2", "A", 310, 3}, {"曾", "zeng1", "A", 600, 3}, {"翟", "zhai2", "A", 650, 0},
      {"张", "zhang1", "A", 700, 10},
  };
  std::u16string ls_plain;
  for (const auto& r : rows) {
    const std::u16string ls_py = u16(r.py);
    ls_plain += u16(r.word) + u"\t" + ls_py + u"\t" + u16(r.segment) + u"\t" +
                u16(std::to_string(encode_mainno(r.mainno, r.ff, ls_py))) + u"\t" + u16(std::to_string(r.ff)) + u"\n";
  }
  const std::string ls_dictionary =
      "U+5F20\t张\tzhang1\nU+4E09\t三\tsan1\nU+7FDF\t翟\tdi2\nU+7FDF\t翟\tzhai2\nU+66FE\t曾\tzeng1\n"
      "U+66FE\t曾\tceng2\nU+660E\t明\tming2\nU+6B27\t欧\tou1\nU+9633\t阳\tyang2\nU+4FEE\t修\txiu1\n"
      "U+56FD\t国\tguo2\n";
  return load_tables_from_bytes(build_container(ls_plain, u"decoy text"), ls_dictionary, nullptr).tables;
}

/// The number a user gets in the window for the name, choosing as_reading for a polyphonic surname
/// (empty: closing the chooser without a choice).
inline std::string window_number(session& numbering, const std::string& as_name, const std::string& as_reading) {
  const std::u16string ls_reading = u16(as_reading);
  return u16_to_utf8(numbering.number(u16(as_name), [&](const std::u16string&) { return ls_reading; }).number);
}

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
        yaz_marc_add_controlfield(mt, lo_field.tag.c_str(), lo_field.control_data.data(), lo_field.control_data.size());
        continue;
      }
      yaz_marc_add_datafield(mt, lo_field.tag.c_str(), lo_field.indicators.data(), lo_field.indicators.size());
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
