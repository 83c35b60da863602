// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/statement_heading.h"

#include <gtest/gtest.h>

#include "util/text_utils.h"

TEST(heading_of_statement, first_author) {
  const struct {
    const char16_t *statement, *heading;
  } cases[] = {
      {u"鲁迅著", u"鲁迅"},  // a two-character name loses its role word too
      {u"(明)吴承恩著\n；李卓吾评", u"吴承恩"},  // a line break separates as a space does
      {u"\r\n张三\t编\r\n", u"张三"},
      {u"张三著\r", u"张三"},
      {u"鲁迅", u"鲁迅"},
      {u"李白撰", u"李白"},
      {u"王力等著", u"王力"},
      {u"高等教育出版社编", u"高等教育出版社"},  // 等 inside a name ends nothing
      {u"中国高等教育学会等编", u"中国高等教育学会"},
      {u"张三等", u"张三"},
      {u"张三等人编", u"张三"},
      {u"李四等人 译", u"李四"},
      {u"中国高等人才研究会编", u"中国高等人才研究会"},  // 等人 inside a name ends nothing
      {u"李四等 译", u"李四"},
      {u"张三，李四主编", u"张三"},
      {u"张三, 李四编", u"张三"},
      {u"张三著 = by Zhang San", u"张三"},  // a parallel statement
      {u"张三、李四译", u"张三"},
      {u"鲁迅(1881-1936)", u"鲁迅"},
      {u"鲁迅（周树人）", u"鲁迅"},
      {u"(明)吴承恩著；李卓吾评", u"吴承恩"},
      {u"（清）曹雪芹著 ; (清)高鹗续", u"曹雪芹"},
      {u"〔美〕马克·吐温著", u"吐温"},
      {u"[法]让-保罗・萨特著；陈宣良等译", u"萨特"},
      {u"[英]J.K.罗琳著", u"罗琳"},
      {u"（清）爱新觉罗·玄烨撰", u"爱新觉罗·玄烨"},    // a dynasty is no nationality
      {u"阿沛·阿旺晋美口述", u"阿沛·阿旺晋美"},        // no nationality mark, no foreign name
      {u"（清末）爱新觉罗·溥仪著", u"爱新觉罗·溥仪"},  // a period with its qualifier is no nationality
      {u"（清代）爱新觉罗·永瑆著", u"爱新觉罗·永瑆"},
      {u"（元末明初）孛儿只斤·某撰", u"孛儿只斤·某"},
      {u"（北朝鲜）金·某著", u"某"},  // 北朝 followed by no qualifier: a nationality
      {u"［日］村上春树著", u"村上春树"},
      {u"(英)莎士比亚(Shakespeare, W.)著；朱生豪译",
       u"莎士比亚"},  // the comma inside brackets is no separator
      {u"张三主编.", u"张三"},
      {u"张三主编。", u"张三"},
      {u"鲁迅（周树人）著.", u"鲁迅"},
      {u"张三（1900-1980）主编", u"张三"},
      {u"张三总主编", u"张三"},
      {u"中国社会科学院语言研究所词典编辑室编", u"中国社会科学院语言研究所词典编辑室"},
      {u"  王五  编著  ", u"王五"},
      {u"欧阳修编著", u"欧阳修"},
      {u"金庸校注", u"金庸"},
      {u"钱穆讲述", u"钱穆"},
      {u"茅盾等编选", u"茅盾"},
      {u"钱钟书选注", u"钱钟书"},
      {u"杨伯峻译注", u"杨伯峻"},
      {u"冯梦龙纂", u"冯梦龙"},
      {u"丰子恺绘", u"丰子恺"},
      {u"傅雷合译", u"傅雷"},
      {u"王五执笔", u"王五"},
      // Roles whose last character is a role word of its own: not 朱熹集, 张三编, 中国地图出版社编制.
      {u"（宋）朱熹集注", u"朱熹"},
      {u"（汉）司马迁撰；（南朝宋）裴骃集解", u"司马迁"},
      {u"张三编注", u"张三"},
      {u"张三编撰", u"张三"},
      {u"张三著绘", u"张三"},
      {u"中国地图出版社编制", u"中国地图出版社"},
      {u"丰子恺画", u"丰子恺"},
      {u"金圣叹评点", u"金圣叹"},
      {u"张三主审", u"张三"},
      {u"张三修订", u"张三"},
      {u"张三撰文；李四摄影", u"张三"},
      {u"全国中小学教材审定委员会审定", u"全国中小学教材审定委员会"},
      {u"著", u""},
      {u"", u""},
      {u"；张三著", u""},  // the first responsibility is empty
      {u"(清", u"(清"},    // never closes
  };
  for (const auto& c : cases) {
    const zzh::statement_heading got = zzh::heading_of_statement(c.statement);
    EXPECT_EQ(got.heading, c.heading) << zzh::u16_to_utf8(c.statement);
    // The heading is a part of the statement, exactly between what was dropped before and after it.
    EXPECT_EQ(got.before + got.heading + got.after, c.statement) << zzh::u16_to_utf8(c.statement);
  }
}

TEST(heading_of_statement, what_was_dropped) {
  const auto got = zzh::heading_of_statement(u"〔美〕马克·吐温著；张三译");
  EXPECT_EQ(got.before, u"〔美〕马克·");
  EXPECT_EQ(got.after, u"著；张三译");
}

TEST(split_annotations, the_three_parts) {
  const auto parts = zzh::split_annotations(u"（清） 曹雪芹 （1715-1763）");
  EXPECT_EQ(parts.leading, u"（清） ");
  EXPECT_EQ(parts.name, u"曹雪芹");
  EXPECT_EQ(parts.trailing, u" （1715-1763）");
}
