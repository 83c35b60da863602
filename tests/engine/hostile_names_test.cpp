// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Names that a user can paste from anywhere: broken text, control characters, characters outside
// the Basic Multilingual Plane, names without a single usable character, very long names and very
// many empty ones. The engine must answer each with an author number or the empty text, and end
// every line of its process text with a line feed.

#include <gtest/gtest.h>

#include <string>

#include "engine/number_author_name.h"
#include "tests/engine/engine_fixture.h"

namespace {

struct hostile : ::testing::Test {
  zzh::reference_table authors = zzh::test::fixture_authors();
  zzh::reference_table dict = zzh::test::fixture_dictionary();

  // The number, after checking the process text's form.
  std::u16string number(const std::u16string& name) {
    std::u16string msg;
    const std::u16string result = zzh::number_author_name(name, msg, authors, dict);
    EXPECT_FALSE(msg.empty());
    EXPECT_EQ(msg.back(), u'\n');
    EXPECT_EQ(msg.find(u'\u001D'), std::u16string::npos);
    return result;
  }
};

TEST_F(hostile, damaged_and_odd_characters_are_dropped) {
  const std::u16string lone_high(1, char16_t(0xD800)), lone_low(1, char16_t(0xDC00));
  const struct {
    const char* label;
    std::u16string name;
    const char16_t* want;
  } cases[] = {
      {"lone surrogates", lone_high + u"张" + lone_low + u"三" + lone_high, u"Z730"},
      {"low surrogate before high", lone_low + lone_high + u"张三", u"Z730"},
      {"NUL bytes", std::u16string(u"\0张\0三\0", 5), u"Z730"},
      {"outside the BMP", u"𠀀张𝕏三🙂", u"Z730"},
      {"replacement characters of invalid UTF-8", u"\uFFFD张\uFFFD三", u"Z730"},
      {"controls and line breaks", u"\t张\r\n三\u001D\u001E\u001F", u"Z730"},
      {"only role words", u"主编", u"000"},  // kept at two characters; 主 has no reading here
      {"only digits", u"2008", u"000"},      // 二零零八: no surname, 二 has no reading
      {"only full-width digits", u"２００８", u"000"},
      {"only punctuation", u"，。！？、（）《》…—·!?.,;:'\"-", u""},
      {"only spaces", u"     ", u""},
      {"only non-Chinese code units", u"\uFFFF\uFEFF\u3007\u4DFF\u9FA6", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.name), c.want) << c.label;
}

TEST_F(hostile, a_million_characters_of_noise_around_a_name) {
  // Preparation is one pass over the name, whatever it holds.
  const std::u16string noise(500000, u'·');
  EXPECT_EQ(number(noise + u"张" + noise + u"三"), u"Z730");
  EXPECT_EQ(number(std::u16string(1000000, char16_t(0xD800))), u"");
  EXPECT_EQ(zzh::prepare_author_name(std::u16string(1000000, u'张')).size(), 1000000u);
}

TEST_F(hostile, a_hundred_thousand_empty_names_in_a_row) {
  const std::u16string empty_process =
      u"将阿拉伯数字转换成中文汉字，按规则替换专号词,并去除里面的所有非汉字,结果为：“”！\n";
  for (int i = 0; i < 100000; ++i) {
    std::u16string msg = u"left over";
    ASSERT_EQ(zzh::number_author_name(u"", msg, authors, dict), u"") << i;
    ASSERT_EQ(msg, empty_process) << i;
  }
  EXPECT_EQ(number(u"张三"), u"Z730");  // the table's filter still answers afterwards
}

}  // namespace
