// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The two table definitions of the system, each a name and its columns in file order:
// pronunciation_dictionary_definition (the pronunciation dictionary) and author_table_definition (the author
// number table). A key column is one the engine compares with a value; the loader builds an index for it.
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

/// The pronunciation dictionary: order (text, never read), character (the character), reading (pinyin).
const table_definition& pronunciation_dictionary_definition();

/// The author number table: word, reading, segment (texts), stored_number (encoded main number),
/// subdivision_table (sub-division table).
const table_definition& author_table_definition();

/// The places of the columns in their definitions (the order of the fields in a line), by which the
/// engine's conditions and cell reads name them: each column is looked up once, here, and never by
/// its name at a query.
namespace dictionary_column {
inline constexpr int order = 0, character = 1, reading = 2;
}
namespace author_column {
inline constexpr int word = 0, reading = 1, segment = 2, stored_number = 3, subdivision_table = 4;
}

}  // namespace zzh
