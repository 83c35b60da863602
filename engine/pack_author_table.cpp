// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/pack_author_table.h"

#include "data/guf_decode_file.h"
#include "engine/guf_get_authornumber.h"
#include "util/text_utils.h"

namespace zzh {

std::u16string plain_author_table(const checked_author_table& ao_table) {
  std::u16string ls_plain;
  for (const auto& lo_row : ao_table.rows) {
    ls_plain += lo_row.word + u'\t' + lo_row.py + u'\t' + lo_row.segment + u'\t';
    ls_plain += utf8_to_u16(std::to_string(encode_mainno(lo_row.mainno, lo_row.ff, lo_row.py)));
    ls_plain += u'\t' + utf8_to_u16(std::to_string(lo_row.ff)) + u'\n';
  }
  return ls_plain;
}

std::string pack_author_table(const checked_author_table& ao_table, std::u16string_view as_decoy) {
  return build_container(plain_author_table(ao_table), as_decoy);
}

}  // namespace zzh
