// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Small tables built in code for batch tests: two polyphonic surnames (翟 di2/zhai2, 曾
// ceng2/zeng1), an ordinary one and a compound one, loaded through the session API; and the number
// a user gets in the window for a name and a chosen reading.
#pragma once

#include <memory>
#include <string>

#include "data/decode_container.h"
#include "engine/number_for_split.h"
#include "engine/session.h"
#include "engine/table_loading.h"
#include "util/text_utils.h"

namespace zzh::test {

/// The bytes of those tables: the container "wincon.dll" and the dictionary "chinaword.txt".
struct table_bytes {
  std::string container;
  std::string dictionary;
};

inline table_bytes hint_table_bytes() {
  struct row {
    const char *word, *reading, *segment;
    int main_number, subdivision_table;
  };
  const row rows[] = {
      {"白", "bai2", "A", 50, 0},        {"曾", "ceng2", "A", 100, 0}, {"翟", "di2", "A", 150, 0},
      {"欧阳", "ou1yang2", "A", 310, 3}, {"曾", "zeng1", "A", 600, 3}, {"翟", "zhai2", "A", 650, 0},
      {"张", "zhang1", "A", 700, 10},
  };
  std::u16string plain;
  for (const auto& r : rows) {
    const std::u16string reading = u16(r.reading);
    plain += u16(r.word) + u"\t" + reading + u"\t" + u16(r.segment) + u"\t" +
                u16(std::to_string(encode_main_number(r.main_number, r.subdivision_table, reading))) + u"\t" +
                u16(std::to_string(r.subdivision_table)) + u"\n";
  }
  const std::string dictionary =
      "U+5F20\t张\tzhang1\nU+4E09\t三\tsan1\nU+7FDF\t翟\tdi2\nU+7FDF\t翟\tzhai2\nU+66FE\t曾\tzeng1\n"
      "U+66FE\t曾\tceng2\nU+660E\t明\tming2\nU+6B27\t欧\tou1\nU+9633\t阳\tyang2\nU+4FEE\t修\txiu1\n"
      "U+56FD\t国\tguo2\n";
  return {build_container(plain, u"decoy text"), dictionary};
}

inline std::shared_ptr<const loaded_tables> hint_tables() {
  const table_bytes bytes = hint_table_bytes();
  return load_tables_from_bytes(bytes.container, bytes.dictionary, nullptr).tables;
}

/// The number a user gets in the window for the name, choosing reading_utf8 for a polyphonic surname
/// (empty: closing the chooser without a choice).
inline std::string window_number(session& numbering, const std::string& name,
                                 const std::string& reading_utf8) {
  const std::u16string reading = u16(reading_utf8);
  return u16_to_utf8(
      numbering.number(u16(name), [&](const reading_question&) { return reading; }).number);
}

}  // namespace zzh::test
