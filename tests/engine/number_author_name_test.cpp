// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/number_author_name.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_fixture.h"

using zzh::u16;

TEST(prepare_author_name, cases) {
  const struct {
    const char16_t *name, *want;
  } cases[] = {
      {u"鲁迅著", u"鲁迅著"},  // three characters keep their last one
      {u"鲁迅主编", u"鲁迅"},
      {u"欧阳修编著", u"欧阳修"},
      {u"张三编写著", u"张三编写"},  // 写著 is no role word; then 著 goes; no second two-character try
      {u"张三主编著", u"张三主"},    // 编著 goes; 张三主 is three characters and keeps 主
      {u"李四译", u"李四译"},
      {u"李四五译", u"李四五"},
      {u"  王五主编  ", u"王五"},  // trimmed first
      {u"王五主编 ", u"王五"},
      {u"2008年", u"二零零八年"},
      {u"２００８年", u"二零零八年"},
      {u"中国共产党中央委员会", u"中共中央委员会"},
      {u"中国人民解放军总政治部", u"解放军总政治部"},
      {u"中华人民共和国教育部", u"教育部"},
      {u"中华人民共和国", u"中华人民共和国"},
      {u"湖南中国共产党", u"湖南中国共产党"},
      {u"中国共产党中国共产党史", u"中共中共史"},
      {u"卡尔·马克思", u"卡尔马克思"},
      {u"Smith, J. (史密斯)", u"史密斯"},
      {u"〇张", u"张"},
      {u"𠮷张", u"张"},  // a surrogate pair is no Chinese character of U+4E00..U+9FA5
      {u"abc", u""},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(zzh::prepare_author_name(c.name), c.want) << zzh::u16_to_utf8(c.name);
}

// A dynasty or nationality mark before the name is an annotation, not the surname.
TEST(prepare_author_name, leading_annotations) {
  const struct {
    const char16_t *name, *want;
  } cases[] = {
      {u"（清）曹雪芹", u"曹雪芹"},
      {u"[清]曹雪芹著", u"曹雪芹"},
      {u"〔美〕马克·吐温著", u"马克吐温"},
      {u"[英]莎士比亚", u"莎士比亚"},
      {u"(明)罗贯中", u"罗贯中"},
      {u"［日］村上春树", u"村上春树"},
      {u"【法】 雨果", u"雨果"},           // the spaces after the annotation go too
      {u"  （清）  曹雪芹  ", u"曹雪芹"},  // trimmed first
      {u"（清）（美）[英]张三", u"张三"},  // one annotation after another
      {u"（清）鲁迅著", u"鲁迅著"},        // role words are judged after the annotation is gone
      {u"（清）", u""},
      {u"（（清））张三",
       u"张三"},  // the first closing bracket ends it; ） then goes as a non-Chinese character
      {u"（清曹雪芹", u"清曹雪芹"},            // never closes: stays as before
      {u"（清]曹雪芹", u"清曹雪芹"},           // a closing bracket of another kind
      {u"曹雪芹（清）", u"曹雪芹"},            // at the end: dropped too (see trailing_annotations)
      {u"张(三)丰", u"张三丰"},                // in the middle
      {u"《红楼梦》曹雪芹", u"红楼梦曹雪芹"},  // title marks are no annotation brackets
  };
  for (const auto& c : cases) EXPECT_EQ(zzh::prepare_author_name(c.name), c.want) << zzh::u16_to_utf8(c.name);
}

// Dates and other names after a name are annotations too, as long as a Chinese name stays before them.
TEST(prepare_author_name, trailing_annotations) {
  const struct {
    const char16_t *name, *want;
  } cases[] = {
      {u"张三（1900-1980）", u"张三"},    {u"鲁迅(1881-1936)", u"鲁迅"},
      {u"鲁迅（周树人）", u"鲁迅"},       {u"（清）曹雪芹（1715-1763）", u"曹雪芹"},
      {u"张三 [编] ", u"张三"},           {u"张三〈1900〉（北京）", u"张三"},  // one after another
      {u"Smith, J. (史密斯)", u"史密斯"},  // nothing Chinese before it: the bracket holds the name
      {u"张三（（1900））", u"张三"},      // from the last opening bracket; the one before it goes as a
                                           // non-Chinese character
      {u"张三1900）", u"张三一九零零"},    // never opened
      {u"张三【1900）", u"张三一九零零"},  // another kind
  };
  for (const auto& c : cases) EXPECT_EQ(zzh::prepare_author_name(c.name), c.want) << zzh::u16_to_utf8(c.name);
}

TEST(characters_removed, latin_letters_and_characters_outside_the_range) {
  const struct {
    const char16_t *name, *latin, *outside;
  } cases[] = {
      {u"IBM中国公司", u"IBM", u""},
      {u"John Smith 张三", u"John Smith", u""},
      {u"刘䶮", u"", u"䶮"},
      {u"王𬌗明", u"", u"𬌗"},
      {u"ＡＢＣ张三二〇〇八", u"ＡＢＣ", u"〇〇"},
      {u"Éric张ABC三", u"Éric ABC", u""},
      {u"张三（Zhang San）", u"", u""},      // the annotation is dropped as a whole
      {u"卡尔·马克思 2008,（）", u"", u""},  // punctuation, spaces and digits are no loss
      {u"鈴木さん", u"", u"さん"},
  };
  for (const auto& c : cases) {
    const auto removed = zzh::characters_removed(c.name);
    EXPECT_EQ(removed.latin, c.latin) << zzh::u16_to_utf8(c.name);
    EXPECT_EQ(removed.outside, c.outside) << zzh::u16_to_utf8(c.name);
  }
}

namespace {

struct request : ::testing::Test {
  zzh::reference_table authors = zzh::test::fixture_authors();
  zzh::reference_table dict = zzh::test::fixture_dictionary();
  std::u16string msg = u"left over from before";

  std::u16string number(const std::u16string& name, const zzh::question_chooser& chooser = {}) {
    return zzh::number_author_name(name, msg, authors, dict, chooser);
  }
};

constexpr char16_t prep[] = u"将阿拉伯数字转换成中文汉字，按规则替换专号词,并去除里面的所有非汉字,结果为：“";

}  // namespace

TEST_F(request, whole_then_shrinking_first_parts) {
  EXPECT_EQ(number(u"欧阳修"), u"O320");
  EXPECT_EQ(
      msg,
      prep + std::u16string(
                 u"欧阳修”！\n"
                 u"直接对“欧阳修”进行检索，结果没有命中！\n"
                 u"把“欧阳修”分为“欧阳”和“修”两部分进行检索，结果命中！\n"
                 u"判断指定的\"欧阳\"是否为多音字或词，结果发现不是多音字或词！\n"
                 u"指定的第一部分\"欧阳\"首汉字读音为“ou1yang2”！\n"
                 u"指定的第二部分\"修\"首汉字拼音为“XIU”！\n"
                 u"指定的拼音\"XIU\"在分段“L”之中,并且当前分段最大，所以分段更新为“L”；\n"
                 u"指定的拼音\"XIU\"虽然在分段“A”之中,但是当前分段不是最大，所以分段保持为“L”；\n"
                 u"根据指定的段“L”和第一部分汉字进行检索，发现对应的姓氏著者号主号码为“O320”！\n"
                 u"对应的姓氏著者号主号码“O320”没有复分表，所以最终著者号就是著者号主号码，为“O320”！\n"));
}

TEST_F(request, lines_of_failed_attempts_stay) {
  // 白阿: the whole name is no surname (silently); 白 + 阿 misses in the segment step.
  EXPECT_EQ(number(u"白阿主编"), u"");
  EXPECT_EQ(msg, prep + std::u16string(u"白阿”！\n"
                                       u"直接对“白阿”进行检索，结果没有命中！\n"
                                       u"把“白阿”分为“白”和“阿”两部分进行检索，结果没有命中！\n"
                                       u"指定的第一部分\"白\"首汉字读音为“bai2”！\n"
                                       u"指定的第二部分\"阿\"首汉字拼音为“A”！\n"
                                       u"指定的首拼\"A\"不在分段“B”之中,超过范围，所以分段保持为“”；\n"
                                       u"根据指定的段“”进行检索，未发现对应的姓氏著者号主号码！\n"));
}

// The process text names the annotations it dropped, before the preparation line; a name without
// any has no such line.
TEST_F(request, dropped_annotations_are_named) {
  const struct {
    const char16_t *name, *line;
  } cases[] = {
      {u"（清）张三", u"去除名称前面括号中的注释“（清）”，结果为：“张三”！\n"},
      {u"张三（1900-1980） ", u"去除名称后面括号中的注释“（1900-1980）”，结果为：“张三”！\n"},
      {u"[英] 张三 (Zhang San)", u"去除名称前后括号中的注释“[英]”和“(Zhang San)”，结果为：“张三”！\n"},
      // A line break inside an annotation (a subfield or a quoted cell) keeps the line one line.
      {u"张三（周\n树人）", u"去除名称后面括号中的注释“（周 树人）”，结果为：“张三”！\n"},
      {u"张三", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number(c.name), u"Z730") << zzh::u16_to_utf8(c.name);
    EXPECT_TRUE(msg.starts_with(c.line + std::u16string(prep) + u"张三”！\n")) << zzh::u16_to_utf8(msg);
  }
}

TEST_F(request, empty_after_preparation) {
  EXPECT_EQ(number(u"J. Smith"), u"");
  EXPECT_EQ(msg, prep + std::u16string(u"”！\n"));
  EXPECT_EQ(number(u""), u"");
  EXPECT_EQ(msg, prep + std::u16string(u"”！\n"));
}

TEST_F(request, numbers) {
  const struct {
    const char16_t *name, *want;
  } cases[] = {
      {u"张三", u"Z730"},     {u"张明", u"Z721"},    {u"张国明", u"Z704"},  {u"张", u"Z700"},
      {u"欧阳", u"O310"},     {u"李国荣", u"L1003"}, {u"仉三", u"Z730.91"}, {u"鞶三", u"P000"},
      {u"张三2008", u"Z730"}, {u"丂", u"000"},       {u"J. 张三", u"Z730"},
  };
  for (const auto& c : cases) EXPECT_EQ(number(c.name), c.want) << zzh::u16_to_utf8(c.name);
}

TEST_F(request, chooser_runs_inside_the_request) {
  int asked = 0;
  const auto chooser = [&asked](const zzh::reading_question& question) {
    ++asked;
    EXPECT_EQ(question, (zzh::reading_question{u"乐", {u"le4", u"yue4"}}));
    return std::u16string(u"yue4");
  };
  EXPECT_EQ(number(u"乐三", chooser), u"Y501");  // table 2, single, N -> 1
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(number(u"乐三"), u"L200");  // no chooser: the first reading
}

TEST_F(request, leftover_filter_does_not_leak_into_the_next_request) {
  number(u"鞶三");  // leaves a probe filter behind
  EXPECT_EQ(number(u"张三"), u"Z730");
}
