// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The two table definitions of the system, each a name and its columns in file order: d_chinaword
// (the pronunciation dictionary) and dw_zzhmb_sele (the author number table). A key column is one
// the engine compares with a value; the loader builds an index for it.
#pragma once

#include <string>
#include <vector>

namespace zzh {

enum class column_kind { text, number };

struct column_def {
  std::string name;
  column_kind kind;
  /// A key column (one the engine compares with a value) is indexed when rows are loaded.
  bool key = false;
};

/// A table definition: its name and its columns in file order.
struct table_definition {
  std::string name;
  std::vector<column_def> columns;
};

/// The pronunciation dictionary: c_index (text, never read), c_word (the character), c_spell (pinyin).
const table_definition& d_chinaword();

/// The author number table: s_word, s_py, s_sc (texts), l_no (encoded main number), l_ff (sub-division
/// table).
const table_definition& dw_zzhmb_sele();

}  // namespace zzh
