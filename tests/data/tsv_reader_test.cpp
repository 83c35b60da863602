// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/tsv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/text_utils.h"

namespace {

std::vector<std::u16string> cells(const zzh::table_rows& rows) {
  std::vector<std::u16string> cells;
  for (std::size_t r = 0; r < rows.row_count(); ++r)
    for (std::size_t c = 0; c < rows.column_count(); ++c)
      cells.emplace_back(rows.text_cell(r, static_cast<int>(c)));
  return cells;
}

}  // namespace

// A file reaches the reader in pieces cut anywhere: inside a character, between CR and LF, inside a
// byte-order mark. Every cut must give the rows of the whole file.
TEST(tsv_reader, pieces_cut_anywhere_give_the_rows_of_the_whole) {
  const std::string file =
      "\xEF\xBB\xBFU+5F20\t张\tzhang1\r\n"  // byte-order mark, CR LF
      "\r\n"                                // blank line
      "U+20BB7\t𠮷\tji2\textra\r\n"         // four-byte character, extra field
      "x\t\xE5\xBC\ty\r\r\n"                // cut character, a CR kept before the line end's CR
      "U+4E09\t三";                         // missing field, no final line feed
  const std::vector<std::u16string> want = {u"U+5F20", u"张",     u"zhang1", u"U+20BB7", u"𠮷", u"ji2",
                                            u"x",      u"\uFFFD", u"y\r",    u"U+4E09",  u"三", u""};
  for (std::size_t cut = 0; cut <= file.size(); ++cut) {
    zzh::table_rows rows(zzh::pronunciation_dictionary_definition());
    zzh::tsv_reader reader(rows);
    reader.read_utf8(std::string_view(file).substr(0, cut));
    reader.read_utf8(std::string_view(file).substr(cut));
    reader.finish();
    ASSERT_EQ(cells(rows), want) << "cut at byte " << cut;
  }
  zzh::table_rows text(zzh::pronunciation_dictionary_definition());
  zzh::read_tsv_text(zzh::utf8_to_u16(file), text);
  EXPECT_EQ(cells(text), want) << "as UTF-16 text";
  zzh::table_rows whole(zzh::pronunciation_dictionary_definition());
  zzh::read_tsv_utf8(file, whole);
  EXPECT_EQ(cells(whole), want) << "as the bytes of the whole file";
}
