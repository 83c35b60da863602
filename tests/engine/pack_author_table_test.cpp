// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Packing a checked own table: the container opens to the rows in order, and the engine decodes
// every stored main number back to the one the library wrote; export gives the human form back.

#include "engine/pack_author_table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "data/decode_container.h"
#include "data/reference_table.h"
#include "engine/number_for_split.h"
#include "util/text_utils.h"

namespace {

constexpr const char* human_form =
    "surname\treading\tsegment\tnumber\tsubtable\n"
    "阿\ta\tA\t5\t0\n"  // a one-letter reading has no second-to-last letter
    "欧阳\tou1yang2\tA\t8\t10\n"
    "张\tzhang1\tA\t100\t10\n"
    "張\tzhang1\tA\t100\t10\n"  // a traditional form repeats its simplified form's row
    "张\tzhang1\tL\t110\t0\n";

}  // namespace

TEST(pack_author_table, the_engine_decodes_the_main_numbers_written) {
  std::ostringstream err;
  const auto checked = zzh::check_author_table(zzh::u16(human_form), "t.tsv", err);
  ASSERT_EQ(checked.problems, 0) << err.str();

  const auto plain = zzh::open_container(zzh::pack_author_table(checked));
  ASSERT_TRUE(plain);
  zzh::reference_table table(zzh::author_table_definition());
  ASSERT_EQ(table.load_text(*plain), 5);
  const struct {
    const char *word, *segment;
    std::int16_t main_number, subdivision_table;
  } want[] = {{"阿", "A", 5, 0},
              {"欧阳", "A", 8, 10},
              {"张", "A", 100, 10},
              {"張", "A", 100, 10},
              {"张", "L", 110, 0}};
  for (std::int32_t r = 1; r <= 5; ++r) {
    const auto& w = want[r - 1];
    EXPECT_EQ(table.get_text("word", r).value_or(u""), zzh::u16(w.word)) << r;
    EXPECT_EQ(table.get_text("segment", r).value_or(u""), zzh::u16(w.segment)) << r;
    EXPECT_EQ(zzh::decode_main_number(table, r), w.main_number) << r;
    EXPECT_EQ(table.get_number("subdivision_table", r).value_or(-1), w.subdivision_table) << r;
  }
}

TEST(pack_author_table, export_gives_back_the_human_form_and_the_shipped_decoy_is_kept) {
  std::ostringstream err;
  const auto checked = zzh::check_author_table(zzh::u16(human_form), "t.tsv", err);
  ASSERT_EQ(checked.problems, 0) << err.str();
  const std::u16string plain = zzh::plain_author_table(checked);
  EXPECT_EQ(zzh::human_form_of(plain), zzh::u16(human_form));
  // The shipped table is packed behind its own decoy; it opens to the same plain table.
  const std::string shipped = zzh::pack_author_table(checked, u"a decoy of its own\n");
  EXPECT_EQ(shipped, zzh::build_container(plain, u"a decoy of its own\n"));
  EXPECT_NE(shipped, zzh::pack_author_table(checked));
  EXPECT_EQ(zzh::open_container(shipped), plain);
}
