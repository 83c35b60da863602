// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/reading_of.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

TEST(reading_of, readings) {
  const auto dict = zzh::test::fixture_dictionary();
  const struct {
    const char16_t *word, *want;
  } cases[] = {
      {u"弹琴", u"tan2"},
      {u"弹", u"dan4"},
      {u"弹奏", u"dan4"},
      {u"奇数", u"qi2"},
      {u"重庆", u""},  // not fixed: read from the dictionary (chong2 in a given name), which lacks it here
      {u"秘鲁", u"mi4"},
      {u"宿", u"su4"},
      {u"藏", u"cang2"},
      {u"西藏", u"xi1"},    // only the first
                            // character is looked at
      {u"曾国", u"zeng1"},  // several readings: the first row counts, readings are never joined
      {u" 张", u"zhang1"},  // leading spaces ignored
      {u"仉", u"zhang3"},   // lower-cased as read
      {u"丂", u""},         // not in the dictionary
      {u"", u""},
      {u"   ", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(zzh::reading_of(c.word, dict), c.want) << zzh::u16_to_utf8(c.word);
}

TEST(reading_of, empty_dictionary_gives_nothing_even_for_fixed_readings) {
  const zzh::reference_table empty(zzh::pronunciation_dictionary_definition());
  EXPECT_EQ(zzh::reading_of(u"张", empty), u"");
  EXPECT_EQ(zzh::reading_of(u"奇", empty), u"");
}

TEST(reading_of, cleaned_pinyin_is_upper_case_without_its_tone) {
  const struct {
    const char16_t *reading, *want;
  } cases[] = {
      {u"zhang1", u"ZHANG"}, {u"de", u"DE"}, {u"lv3", u"LV"}, {u"ou1yang2", u"OU1YANG"},  // the last tone only
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(zzh::cleaned_pinyin(c.reading), c.want) << zzh::u16_to_utf8(c.reading);
}
