// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/table_definition.h"

namespace zzh {

const table_definition& pronunciation_dictionary_definition() {
  static const table_definition def{
      "pronunciation_dictionary",
      {{"order", column_kind::text}, {"character", column_kind::text, true}, {"reading", column_kind::text}}};
  return def;
}

const table_definition& author_table_definition() {
  static const table_definition def{
      "author_table",
      {{"word", column_kind::text, true},
       {"reading", column_kind::text, true},
       {"segment", column_kind::text},  // found only among one surname's few rows
       {"stored_number", column_kind::number},
       {"subdivision_table", column_kind::number}}};
  return def;
}

}  // namespace zzh
