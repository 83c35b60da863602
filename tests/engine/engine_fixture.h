// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// A small dictionary and author number table, built in code, that show each rule of the engine.
#pragma once

#include <string>
#include <vector>

#include "data/reference_table.h"
#include "engine/number_for_split.h"
#include "util/text_utils.h"

namespace zzh::test {

// Turns short lists of rows into the tab-separated text that a reference table loads, so tests
// take the same loading path as real data. Rows hold the plain main number; the builder encodes
// it, and the engine decodes it again on lookup.
struct author_row {
  const char* word;
  const char* reading;
  const char* segment;
  int main_number;
  int subdivision_table;
};

inline reference_table make_author_table(const std::vector<author_row>& rows) {
  std::u16string text;
  for (const auto& r : rows) {
    const std::u16string reading = u16(r.reading);
    // The stored number depends on the reading and the table as well: 白 bai2 with 50 and table 0
    // becomes 50 + 0 + 4 (length) + 98 (b) + 105 (i) = 257.
    text += u16(r.word) + u"\t" + reading + u"\t" + u16(r.segment) + u"\t" +
            u16(std::to_string(encode_main_number(r.main_number, r.subdivision_table, reading))) + u"\t" +
            u16(std::to_string(r.subdivision_table)) + u"\n";
  }
  reference_table t(author_table_definition());
  t.load_text(text);
  return t;
}

// Rows in ascending order of reading, as the shipped table keeps them.
inline reference_table fixture_authors() {
  // 曾 and 乐 stand under two readings each, which makes the engine ask for a choice. 白 starts at
  // segment B, so a given name in A misses.
  return make_author_table({
      {"白", "bai2", "B", 50, 0},
      {"曾", "ceng2", "A", 100, 0},
      {"乐", "le4", "A", 200, 0},
      {"李", "li3", "A", 998, 10},
      {"欧", "ou1", "A", 300, 0},
      {"欧阳", "ou1yang2", "A", 310, 3},
      {"欧阳", "ou1yang2", "L", 320, 0},
      {"乐", "yue4", "A", 500, 2},
      {"曾", "zeng1", "A", 600, 3},
      {"张", "zhang1", "A", 700, 10},
      {"张", "zhang1", "H", 720, 5},
      {"张", "zhang1", "P", 730, 0},
  });
}

inline reference_table fixture_dictionary() {
  // 仉, 鞶 and 阿 have a reading here but no author row, which leads to the rare surname rules.
  reference_table t(pronunciation_dictionary_definition());
  t.load_text(
      u"U+5F20\t张\tzhang1\nU+4E09\t三\tsan1\nU+660E\t明\tming2\nU+6B27\t欧\tou1\nU+9633\t阳\tyang2\n"
      u"U+4FEE\t修\txiu1\nU+66FE\t曾\tzeng1\nU+66FE\t曾\tceng2\nU+56FD\t国\tguo2\nU+674E\t李\tli3\n"
      u"U+8363\t荣\trong2\nU+4EC9\t仉\tZHANG3\nU+97B6\t鞶\tpan2\nU+963F\t阿\ta1\nU+997F\t饿\te4\n"
      u"U+767D\t白\tbai2\nU+4E50\t乐\tle4\nU+4E50\t乐\tyue4\nU+897F\t西\txi1\n");
  return t;
}

}  // namespace zzh::test
