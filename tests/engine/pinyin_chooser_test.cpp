// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/pinyin_chooser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "util/text_utils.h"

// The reading list is joined and parsed in one place; the question it asks is what every front
// end's chooser gets.
TEST(pinyin_chooser, a_reading_list_asks_its_question) {
  const struct {
    const char16_t* list;
    std::optional<zzh::reading_question> want;
    bool well_formed;  // the engine's own join gives the list back
  } cases[] = {
      {u"zeng1\u001Eceng2\u001E曾\u001E", zzh::reading_question{u"曾", {u"zeng1", u"ceng2"}}, true},
      {u"mo4qi2\u001Ewan4si4\u001E万俟\u001E", zzh::reading_question{u"万俟", {u"mo4qi2", u"wan4si4"}}, true},
      {u"zeng1\u001E\u001E曾\u001E", zzh::reading_question{u"曾", {u"zeng1", u""}},
       true},                                             // an empty reading
      {u"\u001E", zzh::reading_question{u"", {}}, true},  // an empty surname
      {u"  zeng1\u001Eceng2\u001E曾\u001E  ", zzh::reading_question{u"曾", {u"zeng1", u"ceng2"}}, false},
      {u"zeng 1\u001E ceng2\u001E曾\u001E", zzh::reading_question{u"曾", {u"zeng 1", u" ceng2"}}, true},
      {u"zeng1\u001E曾", zzh::reading_question{u"曾", {u"zeng1"}}, false},  // no final RS: still a surname
      {u"", std::nullopt, false},
      {u"   ", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const auto got = zzh::parse_reading_list(c.list);
    EXPECT_EQ(got, c.want) << zzh::u16_to_utf8(c.list);
    if (c.well_formed && got) {
      EXPECT_EQ(zzh::reading_list(*got), c.list) << zzh::u16_to_utf8(c.list);
    }
  }
}
