// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/pack_author_table.h"

#include "data/decode_container.h"
#include "engine/number_for_split.h"
#include "util/text_utils.h"

namespace zzh {

std::u16string plain_author_table(const checked_author_table& table) {
  std::u16string plain;
  for (const auto& row : table.rows) {
    plain += row.word + u'\t' + row.reading + u'\t' + row.segment + u'\t';
    plain +=
        utf8_to_u16(std::to_string(encode_main_number(row.main_number, row.subdivision_table, row.reading)));
    plain += u'\t' + utf8_to_u16(std::to_string(row.subdivision_table)) + u'\n';
  }
  return plain;
}

std::string pack_author_table(const checked_author_table& table, std::u16string_view decoy) {
  return build_container(plain_author_table(table), decoy);
}

}  // namespace zzh
