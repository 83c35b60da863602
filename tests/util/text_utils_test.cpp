// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "util/text_utils.h"

#include <gtest/gtest.h>

using zzh::u16;

TEST(text_utils, replace_all) {
  const struct {
    const char *text, *from, *to, *want;
  } cases[] = {
      {"中国共产党中国共产党史", "中国共产党", "中共", "中共中共史"},
      {"a-b-c", "x", "+", "a-b-c"},
      {"", "-", "+", ""},
      {"aabb", "ab", "", ""},           // the search restarts at the start: removing "ab" reveals another
      {"aaab", "ab", "b", "b"},         // a replacement that recreates the search text is searched again
      {"abc", "", "x", "abc"},          // empty search text: unchanged
      {"abab", "ab", "xab", "xabxab"},  // a replacement holding its own search text: one pass, no loop
      {"aab", "ab", "bbaa", "abbaa"},   // regression: forms "ab" anew with its neighbours for ever; one pass
      {"aaab", "ab", "ba", "baaa"},     // as long as its search text, and ends: searched again
      {"王𠀀明", "𠀀", "x", "王x明"},   // supplementary-plane character (a surrogate pair)
  };
  for (const auto& c : cases)
    EXPECT_EQ(zzh::replace_all(u16(c.text), u16(c.from), u16(c.to)), u16(c.want))
        << c.text << " / " << c.from;
}

TEST(text_utils, replace_all_single_characters) {
  EXPECT_EQ(zzh::replace_all(u"1990", u"9", u"九"), u"1九九0");
  EXPECT_EQ(zzh::replace_all(u"张 三 ", u" ", u""), u"张三");
  EXPECT_EQ(zzh::replace_all(u"", u" ", u""), u"");
  EXPECT_EQ(zzh::replace_all(u"aaa", u"a", u"aa"), u"aaaaaa");  // would never end if searched again
  EXPECT_EQ(zzh::replace_all(u"ab", u"ab", u"xa"), u"xa");      // longer search text: replaced whole
}

TEST(text_utils, utf8_conversion) {
  EXPECT_EQ(zzh::utf8_to_u16("\xEF\xBB\xBF张"), u"张");  // byte-order mark dropped
  EXPECT_EQ(zzh::utf8_to_u16("a\xFF"
                             "b"),
            u"a\uFFFD"
            "b");  // invalid byte
  EXPECT_EQ(zzh::utf8_to_u16("\xF0\xA0\xAE\xB7"), u"𠮷");
  EXPECT_EQ(zzh::u16_to_utf8(u"𠮷张"), "\xF0\xA0\xAE\xB7\xE5\xBC\xA0");
  EXPECT_EQ(zzh::u16_to_utf8(std::u16string(1, char16_t(0xD842)) + u"x"), "\xEF\xBF\xBDx");  // lone surrogate
  EXPECT_EQ(zzh::u16_to_utf8(std::u16string(u"a\0b", 3)), std::string("a\0b", 3));
  // The size without the bytes: every width, pairs, and lone surrogates anywhere.
  const std::u16string lone_high(1, char16_t(0xD842)), lone_low(1, char16_t(0xDFB7));
  for (const std::u16string& text : {std::u16string(), std::u16string(u"aé张𠮷"), lone_high, lone_low + u"x",
                                     u"x" + lone_high + u"张", lone_high + lone_high + lone_low, std::u16string(u"\u07FF\u0800\uFFFF")})
    EXPECT_EQ(zzh::utf8_size(text), zzh::u16_to_utf8(text).size()) << zzh::u16_to_utf8(text);
}

// A Windows argument with a lone surrogate keeps it as three bytes that are not UTF-8, which the
// UTF-8 reading then takes as one U+FFFD each, as u16_to_utf8 would have written it; the rest is
// u16_to_utf8's.
TEST(text_utils, lone_surrogates_kept_as_bytes_that_read_as_one_replacement_each) {
  const std::u16string high(1, char16_t(0xD842)), low(1, char16_t(0xDFB7));
  const struct {
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {u"张𠮷", "张𠮷"},
      {high, "\xED\xA1\x82"},
      {low + u"张", "\xED\xBE\xB7张"},
      {u"张" + high + high + low, "张\xED\xA1\x82𠮷"},
      {low + high, "\xED\xBE\xB7\xED\xA1\x82"},
  };
  for (const auto& c : cases) {
    const std::string kept = zzh::u16_to_utf8_keeping_lone_surrogates(c.text);
    EXPECT_EQ(kept, c.utf8) << zzh::u16_to_utf8(c.text);
    EXPECT_EQ(zzh::utf8_to_u16(kept), zzh::utf8_to_u16(zzh::u16_to_utf8(c.text))) << kept;
  }
}

// Paths never throw on names that are not valid in the platform's other encoding.
TEST(text_utils, paths_of_damaged_names_do_not_throw) {
  const std::filesystem::path from_bytes = zzh::path_from_utf8("\xED\xA1\x82\xFF张");
#ifdef _WIN32
  EXPECT_EQ(from_bytes.native(), L"\uFFFD\uFFFD张");
  EXPECT_EQ(zzh::utf8_of_path(std::filesystem::path(std::wstring{wchar_t(0xD842), L'a'})),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(zzh::path_from_utf8("\xEF\xBB\xBF张").native(), L"\uFEFF张");
#else
  EXPECT_EQ(from_bytes.native(), "\xED\xA1\x82\xFF张");
  EXPECT_EQ(zzh::utf8_of_path(from_bytes), "\xED\xA1\x82\xFF张");
#endif
  EXPECT_EQ(zzh::utf8_of_path(zzh::path_from_utf8("表/张三.tsv")), "表/张三.tsv");
}

TEST(text_utils, trim_and_case) {
  EXPECT_EQ(zzh::trim_spaces(u"  张 三  "), u"张 三");
  EXPECT_EQ(zzh::trim_spaces(u"\u3000张\t"), u"\u3000张\t");  // only U+0020 is trimmed
  EXPECT_EQ(zzh::trim_spaces(u"   "), u"");
  EXPECT_EQ(zzh::to_upper(u"zhang3lü"), u"ZHANG3LÜ");
  EXPECT_EQ(zzh::to_lower(u"ZHANG3"), u"zhang3");
}
