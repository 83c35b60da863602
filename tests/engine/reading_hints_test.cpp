// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/reading_hints.h"

#include <gtest/gtest.h>

#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"

namespace zzh::test {
namespace {

// The wanted text is the list's own spelling, and "" stands for no match. A hint without tone
// digits must cover a whole reading: "ouyang" gives ou1yang2, but "zha" is not taken as the start
// of zhai2. Both "lü" and "lu:3" reach the listed lv3.
TEST(reading_hints, match_reading) {
  const std::vector<std::u16string> readings = {u"di2", u"zhai2", u"lv3", u"ou1yang2"};
  const struct {
    const char *hint, *want;
  } cases[] = {
      {"zhai", "zhai2"},
      {"ZHAI", "zhai2"},
      {"zhai2", "zhai2"},
      {"zhai3", ""},  // a wrong tone names
                      // nothing
      {"lü", "lv3"},
      {"lu:3", "lv3"},
      {"ouyang", "ou1yang2"},
      {"zha", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(match_reading(readings, u16(c.hint)), u16(c.want)) << c.hint;
}

// The count says how many syllables to take from the front. A space, a hyphen, a comma or a tone
// digit ends a syllable; separators are dropped while case and digits stay, so "Ou-yang Xiu" with
// 2 gives "Ouyang". Asking for more syllables than there are gives those present.
TEST(reading_hints, surname_pinyin) {
  const struct {
    const char* pinyin;
    std::size_t chars;
    const char* want;
  } cases[] = {
      {"zhai san", 1, "zhai"},
      {"Ou-yang Xiu", 2, "Ouyang"},
      {"zhai2san1", 1, "zhai2"},
      {"Zhai, San", 2, "ZhaiSan"},
      {"", 1, ""},
      {"zhai", 2, "zhai"},
  };
  for (const auto& c : cases) EXPECT_EQ(surname_pinyin(u16(c.pinyin), c.chars), u16(c.want)) << c.pinyin;
}

// The hinted number is the window's number for that reading; a hint naming no reading leaves the
// first one and says so; the name's own pinyin goes before the batch's reading.
TEST(reading_hints, chooser_answers_like_the_window) {
  // From here on the variable hides the type of the same name within this test.
  session session(hint_tables());
  reading_hints batch;
  std::string error;
  ASSERT_TRUE(batch.add("翟=zhai2", error));
  // An empty reading means that the first one is used; unmatched then tells a hint that fits
  // nothing ("zhao san") from no hint at all.
  const struct {
    const char *name, *pinyin;
    const reading_hints* batch;
    const char* reading;
    bool unmatched;
  } cases[] = {
      {"翟三", "zhai san", nullptr, "zhai2", false}, {"翟三", "zhaisan", nullptr, "zhai2", false},
      {"翟三", "di san", &batch, "di2", false},      {"翟三", "", &batch, "zhai2", false},
      {"翟三", "zhao san", nullptr, "", true},       {"翟三", "", nullptr, "", false},
  };
  for (const auto& c : cases) {
    // Declared anew for each row, so that no row sees the outcome of the one before.
    hint_outcome outcome;
    const number_result result =
        session.number_in_batch(u16(c.name), hint_chooser(u16(c.pinyin), c.batch, outcome));
    EXPECT_EQ(u16_to_utf8(result.number), window_number(session, c.name, c.reading)) << c.pinyin;
    EXPECT_EQ(outcome.unmatched, c.unmatched) << c.pinyin;
    EXPECT_EQ(result.reading_choice == number_result::choice::defaulted, std::string(c.reading).empty())
        << c.pinyin;
  }
}

TEST(reading_hints, file_and_errors) {
  temp_dir dir;
  reading_hints hints;
  std::string error;
  EXPECT_TRUE(
      hints.add_file(dir.write("ok.txt", "\xEF\xBB\xBF# readings\n翟=zhai2\r\n\n曾 = ceng2\n"), error))
      << error;
  // Stops the test on null, since the next line dereferences the pointer.
  ASSERT_NE(hints.find(u"曾"), nullptr);
  EXPECT_EQ(*hints.find(u"曾"), u"ceng2");
  EXPECT_FALSE(hints.add_file(dir.write("bad.txt", "翟=zhai2\n翟 zhai2\n"), error));
  // Lines are counted from 1, and the faulty second line has no equals sign.
  EXPECT_NE(error.find("bad.txt:2:"), std::string::npos) << error;
  EXPECT_FALSE(hints.add("=zhai2", error));
  EXPECT_FALSE(hints.add_file(dir / "missing.txt", error));
}

}  // namespace
}  // namespace zzh::test
