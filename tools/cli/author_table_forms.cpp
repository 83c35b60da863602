// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/author_table_forms.h"

#include "data/reference_table.h"
#include "engine/guf_get_authornumber.h"
#include "engine/pack_author_table.h"
#include "util/text_utils.h"

namespace zzh::cli {

std::string container_of(const checked_author_table& table) { return pack_author_table(table); }

// Imports the plain table and writes it back as lines of five tab-separated fields: the three text
// columns, the main number as guf_decode_mainno gives it, then l_ff. Rows count from 1, so the
// loop includes rowcount() itself.
std::u16string human_form_of(std::u16string_view as_plain) {
  reference_table lo_table(dw_zzhmb_sele());
  lo_table.import_text(as_plain);
  std::u16string ls_out(author_table_header);
  ls_out += u'\n';
  for (long ll_row = 1; ll_row <= lo_table.rowcount(); ++ll_row) {
    for (const char* column : {"s_word", "s_py", "s_sc"}) {
      // A null text becomes an empty field, so the fields after it keep their places.
      ls_out += lo_table.get_text(column, ll_row).value_or(u"");
      ls_out += u'\t';
    }
    ls_out += utf8_to_u16(std::to_string(guf_decode_mainno(lo_table, static_cast<std::int32_t>(ll_row))));
    ls_out += u'\t' + utf8_to_u16(std::to_string(lo_table.get_number("l_ff", ll_row).value_or(0))) + u'\n';
  }
  return ls_out;
}

}  // namespace zzh::cli
