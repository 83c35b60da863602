// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/pack_author_table.h"

#include "data/decode_container.h"
#include "data/reference_table.h"
#include "engine/number_for_split.h"
#include "util/text_utils.h"

namespace zzh {

// Converts an author number table between its readable and its stored form. Packing encodes each
// main number using its own row's reading and table value, then wraps the text in a container; the
// way back loads the plain text and decodes row by row, so both directions depend on the same
// formula.
std::u16string plain_author_table(const checked_author_table& table) {
  std::u16string plain;
  for (const auto& row : table.rows) {
    plain += row.word + u'\t' + row.reading + u'\t' + row.segment + u'\t';
    // Main number 156 with table value 3 and reading ZHANG is stored as 156 + 3 + 5 + 90 + 78 =
    // 332.
    plain +=
        utf8_to_u16(std::to_string(encode_main_number(row.main_number, row.subdivision_table, row.reading)));
    plain += u'\t' + utf8_to_u16(std::to_string(row.subdivision_table)) + u'\n';
  }
  return plain;
}

std::string pack_author_table(const checked_author_table& table, std::u16string_view decoy) {
  return build_container(plain_author_table(table), decoy);
}

std::u16string human_form_of(std::u16string_view plain) {
  reference_table table(author_table_definition());
  table.load_text(plain);
  std::u16string out(author_table_header);
  out += u'\n';
  for (long row = 1; row <= table.row_count(); ++row) {
    for (const int column : {author_column::word, author_column::reading, author_column::segment}) {
      out += table.text_at(column, row).value_or(u"");
      out += u'\t';
    }
    // Decoding yields 16 bits, so a main number above 32767 would not survive the round trip.
    out += utf8_to_u16(std::to_string(decode_main_number(table, static_cast<std::int32_t>(row))));
    out += u'\t' +
           utf8_to_u16(std::to_string(table.number_at(author_column::subdivision_table, row).value_or(0))) +
           u'\n';
  }
  return out;
}

}  // namespace zzh
