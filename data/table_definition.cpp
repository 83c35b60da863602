// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/table_definition.h"

namespace zzh {

const table_definition& d_chinaword() {
  static const table_definition def{
      "d_chinaword",
      {{"c_index", column_kind::text}, {"c_word", column_kind::text, true}, {"c_spell", column_kind::text}}};
  return def;
}

const table_definition& dw_zzhmb_sele() {
  static const table_definition def{"dw_zzhmb_sele",
                                    {{"s_word", column_kind::text, true},
                                     {"s_py", column_kind::text, true},
                                     {"s_sc", column_kind::text},  // found only among one surname's few rows
                                     {"l_no", column_kind::number},
                                     {"l_ff", column_kind::number}}};
  return def;
}

}  // namespace zzh
