// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/number_for_split.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

using zzh::u16;

namespace {

struct fixture : ::testing::Test {
  zzh::reference_table authors = zzh::test::fixture_authors();
  zzh::reference_table dict = zzh::test::fixture_dictionary();
  std::u16string msg;
  std::vector<zzh::reading_question> asked;
  std::u16string answer;

  std::u16string number(const std::u16string& surname, const std::u16string& given_name) {
    msg.clear();
    return zzh::number_for_split(surname, given_name, msg, authors, dict,
                                 [this](const zzh::reading_question& question) {
                                   asked.push_back(question);
                                   return answer;
                                 });
  }
};

}  // namespace

TEST(number_text, three_digits_at_least) {
  EXPECT_EQ(zzh::number_text(7), u"007");
  EXPECT_EQ(zzh::number_text(0), u"000");
  EXPECT_EQ(zzh::number_text(125), u"125");
  EXPECT_EQ(zzh::number_text(1003), u"1003");
  EXPECT_EQ(zzh::number_text(-5), u"-005");
}

TEST(decode_main_number, undoes_the_stored_encoding) {
  auto t = zzh::test::make_author_table(
      {{"张", "zhang1", "A", 156, 10}, {"阿", "a", "A", 3, 0}, {"x", "", "A", 9, 2}});
  // zhang1: 156 + 10 + 6 + 'z' (122) + 'g' (103)
  EXPECT_EQ(t.get_number("stored_number", 1), 156 + 10 + 6 + 122 + 103);
  EXPECT_EQ(zzh::decode_main_number(t, 1), 156);
  EXPECT_EQ(zzh::decode_main_number(t, 2), 3);  // one-letter reading: no second-to-last letter
  EXPECT_EQ(zzh::decode_main_number(t, 3), 9);
  EXPECT_EQ(zzh::decode_main_number(t, 4), 0);  // outside the view
}

TEST(decode_main_number, wraps_to_sixteen_bits) {
  zzh::reference_table t(zzh::author_table_definition());
  t.load_text(u"张\ta\tA\t32866\t0\n");  // 32866 - 1 - 'a' = 32768
  EXPECT_EQ(zzh::decode_main_number(t, 1), -32768);
}

TEST_F(fixture, single_reading_single_row_opens_no_chooser) {
  EXPECT_EQ(number(u"白", u""), u"B050");
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(msg,
            u"指定的第一部分\"白\"首汉字读音为“bai2”！\n"
            u"指定的第二部分汉字为“空”，可以取最小分段作为当前分段，最小分段为“B”！\n"
            u"根据指定的段“B”和第一部分汉字进行检索，发现对应的姓氏著者号主号码为“B050”！\n"
            u"对应的姓氏著者号主号码“B050”没有复分表，所以最终著者号就是著者号主号码，为“B050”！\n");
}

TEST_F(fixture, segments_visited_from_the_last_row) {
  // 张 has segments A, H, P; MING falls into H.
  EXPECT_EQ(number(u"张", u"明"), u"Z721");
  EXPECT_EQ(msg,
            u"判断指定的\"张\"是否为多音字或词，结果发现不是多音字或词！\n"
            u"指定的第一部分\"张\"首汉字读音为“zhang1”！\n"
            u"指定的第二部分\"明\"首汉字拼音为“MING”！\n"
            u"指定的首拼\"MING\"不在分段“P”之中,超过范围，所以分段保持为“”；\n"
            u"指定的拼音\"MING\"在分段“H”之中,并且当前分段最大，所以分段更新为“H”；\n"
            u"指定的拼音\"MING\"虽然在分段“A”之中,但是当前分段不是最大，所以分段保持为“H”；\n"
            u"根据指定的段“H”和第一部分汉字进行检索，发现对应的姓氏著者号主号码为“Z720”！\n"
            u"对应的姓氏著者号主号码“Z720”有复分表，对应的表值为“5”！\n"
            u"当前名称是单名，第二字拼音为“MING”根据尾字母“G”和表值，检索出复分号为“1”！\n"
            u"将著者号主号码和复分号合并，最终著者号为“Z721”！\n");
}

TEST_F(fixture, double_name_takes_the_third_character) {
  EXPECT_EQ(number(u"张", u"国明"), u"Z704");  // GUO -> segment A, table 10, M -> 4
  EXPECT_NE(msg.find(u"当前名称是双名，第三字拼音为“MING”根据表值，检索出复分号为“4”！\n"),
            std::u16string::npos);
  EXPECT_EQ(number(u"张", u"国明荣"), u"Z704");  // three characters: the second is looked up
  EXPECT_EQ(number(u"李", u"国荣"), u"L1003");   // 998 + 5: four digits
}

TEST_F(fixture, sub_division_edge_cases) {
  EXPECT_EQ(number(u"张", u""), u"Z700");  // no given name, table 10
  EXPECT_TRUE(msg.ends_with(u"因为当前无名，所以最终著者号就是著者号主号码，为“Z700”！\n"));
  EXPECT_EQ(number(u"张", u"饿"), u"Z700");  // one-letter pinyin E: no last letter
  EXPECT_TRUE(
      msg.ends_with(u"当前名称是单名，第二字拼音为“E”根据表值，检索出复分号为“10”，但是第二字没有尾字母！\n"
                    u"所以最终著者号就是著者号主号码，为“Z700”！\n"));
  EXPECT_EQ(number(u"张", u"丂"), u"");  // given name without a reading: before every segment
  EXPECT_TRUE(msg.ends_with(u"根据指定的段“”进行检索，未发现对应的姓氏著者号主号码！\n"));
}

TEST_F(fixture, given_name_before_every_segment_misses) {
  EXPECT_EQ(number(u"白", u"阿"), u"");
  EXPECT_EQ(msg,
            u"指定的第一部分\"白\"首汉字读音为“bai2”！\n"
            u"指定的第二部分\"阿\"首汉字拼音为“A”！\n"
            u"指定的首拼\"A\"不在分段“B”之中,超过范围，所以分段保持为“”；\n"
            u"根据指定的段“”进行检索，未发现对应的姓氏著者号主号码！\n");
}

TEST_F(fixture, polyphonic_surname_asks_the_chooser) {
  answer = u"zeng1";
  EXPECT_EQ(number(u"曾", u"国"), u"Z602");  // table 3, single, O -> 2
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (zzh::reading_question{u"曾", {u"ceng2", u"zeng1"}}));
  EXPECT_TRUE(
      msg.starts_with(u"判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！\n"
                      u"指定的第一部分\"曾\"首汉字读音为“zeng1”！\n"));
  EXPECT_EQ(authors.row_count(), 1);  // filtered to the surname under the chosen reading

  answer = u"";
  EXPECT_EQ(number(u"曾", u"国"), u"C100");
  EXPECT_TRUE(
      msg.starts_with(u"判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择默认读音！\n"
                      u"指定的第一部分\"曾\"首汉字读音为“ceng2”！\n"));

  answer = u"zang4";  // a reading the surname has no row under: silently nothing
  EXPECT_EQ(number(u"曾", u"国"), u"");
  EXPECT_EQ(msg, u"判断指定的\"曾\"是否为多音字或词，结果发现是多音字或词,并选择读音！\n");
}

TEST_F(fixture, only_neighbour_changes_count_as_readings) {
  authors = zzh::test::make_author_table({{"甲", "a1", "A", 1, 0},
                                          {"甲", "b1", "A", 2, 0},
                                          {"甲", "a1", "B", 3, 0},
                                          {"乙", "c1", "A", 4, 0},
                                          {"乙", "c1", "B", 5, 0}});
  number(u"甲", u"");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (zzh::reading_question{u"甲", {u"a1", u"b1", u"a1"}}));
  // Several rows under one reading: no chooser, the reading of the last row.
  EXPECT_EQ(number(u"乙", u""), u"C004");
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(msg.starts_with(u"判断指定的\"乙\"是否为多音字或词，结果发现不是多音字或词！\n"));
}

TEST_F(fixture, rare_surnames) {
  // 仉 zhang3 is not in the table; the nearest reading at or before it is 张 zhang1, row P.
  EXPECT_EQ(number(u"仉", u"三"), u"Z730.91");
  EXPECT_EQ(
      msg,
      u"指定的\"仉\"为姓氏冷撇字，读“zhang3”，用汉字“张”进行替代，并取号，末尾加.91,.92等(为了简化程序，"
      u"生僻字仅取.91)，最终著者号为“Z730.91”！\n");
  // 鞶 pan2: the nearest reading is ou1yang2, another initial.
  EXPECT_EQ(number(u"鞶", u""), u"P000");
  EXPECT_EQ(msg, u"指定的\"鞶\"为姓氏冷撇字，读“pan2”，没有相近的拼音，按规定，取首拼+000作为著者号！\n");
  // 阿 a1: no row sorts at or before a1, nor a.
  EXPECT_EQ(number(u"阿", u""), u"A000");
  // 丂 has no reading at all.
  EXPECT_EQ(number(u"丂", u""), u"000");
  EXPECT_EQ(msg, u"指定的\"丂\"为姓氏冷撇字，读“”，没有相近的拼音，按规定，取首拼+000作为著者号！\n");
  // Two characters that the table lacks: nothing, silently.
  EXPECT_EQ(number(u"丂丂", u""), u"");
  EXPECT_EQ(msg, u"");
}

TEST_F(fixture, rare_surname_probe_shortens_only_while_nothing_sorts_before) {
  authors = zzh::test::make_author_table({{"巴", "ba1", "A", 40, 0}, {"包", "bao1", "A", 45, 0}});
  // "bb2", "bb" find ba1 and bao1 at once: the last of them lends its number.
  dict.load_text(u"U+4E00\t乀\tbb2\n");
  EXPECT_EQ(number(u"乀", u""), u"B045.91");
}
