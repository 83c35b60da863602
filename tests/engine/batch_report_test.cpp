// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The batch report on results of a real session over tables loaded from bytes: which messages a
// batch of records gets, once per polyphonic surname, and the counts behind the summary.

#include "engine/batch_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/decode_container.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "util/text_utils.h"

namespace {

constexpr const char16_t* authors =
    u"白\tbai2\tB\t257\t0\n曾\tceng2\tA\t307\t0\n乐\tle4\tA\t400\t0\n乐\tyue4\tA\t500\t0\n"
    u"曾\tzeng1\tA\t833\t3\n张\tzhang1\tA\t941\t10\n";
constexpr const char* dictionary = "U+5F20\t张\tzhang1\nU+4E09\t三\tsan1\nU+56FD\t国\tguo2\n";

TEST(batch_report, messages_name_their_item_and_each_defaulted_surname_once) {
  const auto loaded = zzh::load_tables_from_bytes(zzh::build_container(authors, u"decoy"), dictionary, {});
  ASSERT_TRUE(loaded.usable());
  zzh::session session(loaded.tables);
  std::vector<std::string> messages;
  zzh::batch_report report(
      [&](const std::u16string& message) { messages.push_back(zzh::u16_to_utf8(message)); });

  const std::u16string long_latin(100, u'x');
  const std::u16string names[] = {u"曾国", u"乐三", u"曾三", u"张三", long_latin, u"乐国"};
  long record = 0;
  for (const auto& name : names) report.add({u"record", ++record}, name, session.number_in_batch(name));
  report.bad_encoding({u"record", 7}, u"UTF-8", true);
  report.bad_encoding({u"record", 8}, u"UTF-8", true);

  const std::vector<std::string> want = {
      "record 1: polyphonic surname “曾” (ceng2, zeng1) took its first reading ceng2, here and in every "
      "later name with this surname",
      "record 2: polyphonic surname “乐” (le4, yue4) took its first reading le4, here and in every later "
      "name with this surname",
      "record 5: no number: “" + std::string(40, 'x') +
          "…” has no Chinese character (U+4E00..U+9FA5) left "
          "after preparation",
      "record 7: not valid UTF-8; its bad bytes were read as U+FFFD (a file saved by a Chinese Windows "
      "program is read with --encoding gb18030)",
      "record 8: not valid UTF-8; its bad bytes were read as U+FFFD",
  };
  EXPECT_EQ(messages, want);
  const auto& counts = report.counts();
  EXPECT_EQ(counts.names, 6);
  EXPECT_EQ(counts.numbered, 5);
  EXPECT_EQ(counts.empty, 1);
  EXPECT_EQ(counts.defaulted, 4);
  EXPECT_EQ(report.summary(),
            u"6 names, 5 numbered, 1 empty, 4 defaulted readings, 2 lines not valid in their encoding");
}

TEST(batch_report, a_quoted_name_is_never_cut_inside_a_supplementary_character) {
  zzh::batch_report report([&](const std::u16string& message) {
    // 39 letters, then 𠀀 (two code units): the cut falls after the letters.
    EXPECT_NE(message.find(std::u16string(39, u'a') + u"…”"), std::u16string::npos)
        << zzh::u16_to_utf8(message);
  });
  zzh::number_result empty;
  report.add({u"line", 1}, std::u16string(39, u'a') + u"𠀀bbb", empty);
  EXPECT_EQ(report.summary(), u"1 name, 0 numbered, 1 empty, 0 defaulted readings");
}

}  // namespace

// A hint that names none of the surname's readings, in the record commands' words and in zzh's
// (the two differ); the readings are listed as the defaulted message lists them.
TEST(batch_report, a_hint_naming_no_reading_is_said_with_the_readings_and_the_one_taken) {
  const auto loaded = zzh::load_tables_from_bytes(zzh::build_container(authors, u"decoy"), dictionary, {});
  ASSERT_TRUE(loaded.usable());
  zzh::session session(loaded.tables);
  zzh::reading_hints hints;
  std::string error;
  ASSERT_TRUE(hints.add("乐=yao4", error)) << error;
  zzh::hint_outcome from_pinyin, from_batch;
  const auto by_pinyin = session.number_in_batch(u"乐三", zzh::hint_chooser(u"xx san", nullptr, from_pinyin));
  const auto by_batch = session.number_in_batch(u"乐三", zzh::hint_chooser(u"", &hints, from_batch));
  ASSERT_TRUE(from_pinyin.unmatched);
  ASSERT_TRUE(from_batch.unmatched);
  EXPECT_EQ(zzh::unmatched_hint_text(from_pinyin, by_pinyin),
            u"the reading hint \"xx san\" names none of the readings of 乐 (le4, yue4); took le4");
  EXPECT_EQ(zzh::unmatched_reading_text(from_batch, by_batch),
            u"the reading yao4 is not one of 乐's (le4, yue4); took le4");
  EXPECT_EQ(zzh::readings_text({u"", u"b", u"c"}), u"b, c");  // an empty first reading adds no comma
}

// With usual readings, a surname without a hint takes its usual reading, as choosing it would
// number it; the report says "usual" and names it, and the process text still says it defaulted.
TEST(batch_report, a_surname_without_hint_takes_its_usual_reading_and_says_so) {
  const auto loaded = zzh::load_tables_from_bytes(zzh::build_container(authors, u"decoy"), dictionary, {},
                                                  u"", "# usual\n乐=yue4\n曾=ZENG\n");
  ASSERT_TRUE(loaded.usable());
  ASSERT_EQ(loaded.tables->usual_readings_problem(), "");
  zzh::session session(loaded.tables);
  std::vector<std::string> messages;
  zzh::batch_report report(
      [&](const std::u16string& message) { messages.push_back(zzh::u16_to_utf8(message)); });
  for (const auto* name : {u"乐三", u"曾国"}) {
    const auto taken = session.number_in_batch(name);
    const auto chosen = session.number_in_batch(
        name, [](const zzh::reading_question& q) { return q.surname == u"乐" ? u"yue4" : u"zeng1"; });
    EXPECT_EQ(taken.number, chosen.number) << zzh::u16_to_utf8(name);
    EXPECT_NE(taken.process.find(u"并选择默认读音"), std::u16string::npos);
    EXPECT_TRUE(taken.usual);
    report.add({u"record", 1}, name, taken);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "record 1: polyphonic surname “乐” (le4, yue4) took its usual reading yue4, here and "
                          "in every later name with this surname",
                          "record 1: polyphonic surname “曾” (ceng2, zeng1) took its usual reading zeng1, here "
                          "and in every later name with this surname"}));
  EXPECT_EQ(report.counts().defaulted, 2);
}

// A whole name of the usual readings sets its surname's reading for that name alone, as a hint
// would: it is no default for the surname, whose later names still take its usual reading.
TEST(batch_report, a_whole_name_of_the_usual_readings_is_no_default_for_its_surname) {
  const auto loaded = zzh::load_tables_from_bytes(zzh::build_container(authors, u"decoy"), dictionary, {},
                                                  u"", "乐=yue4\n乐三=le4 san1\n");
  ASSERT_TRUE(loaded.usable());
  zzh::session session(loaded.tables);
  std::vector<std::string> messages;
  zzh::batch_report report(
      [&](const std::u16string& message) { messages.push_back(zzh::u16_to_utf8(message)); });
  long record = 0;
  for (const auto* name : {u"乐三", u"乐国", u"乐三"}) {
    const auto taken = session.number_in_batch(name);
    EXPECT_EQ(zzh::u16_to_utf8(taken.reading), std::u16string(name) == u"乐三" ? "le4" : "yue4");
    report.add({u"record", ++record}, name, taken);
  }
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "record 2: polyphonic surname “乐” (le4, yue4) took its usual reading yue4, here and "
                          "in every later name with this surname"}));
  EXPECT_EQ(report.counts().defaulted, 1);
}

// The over-limit texts name the batch limit, or the limit as typed for a name refused before it
// was prepared.
TEST(batch_report, over_limit_texts_name_the_limit) {
  EXPECT_EQ(zzh::texts::over_limit_in_batch(),
            u"more than 1000 Chinese characters after preparation; not numbered");
  EXPECT_EQ(zzh::texts::over_limit_in_service(),
            u"the name has more than 1000 Chinese characters after preparation and is not numbered");
  EXPECT_EQ(zzh::texts::over_typed_limit_in_batch(), u"more than 1024000 UTF-16 code units as typed; not numbered");
  EXPECT_EQ(zzh::texts::over_typed_limit_in_service(),
            u"the name has more than 1024000 UTF-16 code units as typed and is not numbered");
}

// Nothing is dropped silently: Latin letters and characters outside the range are named, and a
// statement that names no author says so rather than blaming the name's characters.
TEST(batch_report, removed_characters_and_the_reason_for_each_empty_number) {
  const auto loaded = zzh::load_tables_from_bytes(zzh::build_container(authors, u"decoy"), dictionary, {});
  ASSERT_TRUE(loaded.usable());
  zzh::session session(loaded.tables);
  std::vector<std::string> messages;
  zzh::batch_report report(
      [&](const std::u16string& message) { messages.push_back(zzh::u16_to_utf8(message)); });
  using zzh::name_form;
  const struct {
    const char16_t* name;
    name_form form;
    const char* reason;  // no_number_reason
  } cases[] = {
      {u"IBM张三", name_form::name, ""},
      {u"张䶮三", name_form::name, ""},
      {u"(明)张三著；李四评", name_form::statement, ""},
      {u"著", name_form::statement, "the statement of responsibility “著” names no author"},
      {u"John Smith著", name_form::statement,
       "“John Smith” has no Chinese character (U+4E00..U+9FA5) left after preparation"},
      {u"  ", name_form::name, "the name is empty"},
  };
  long line = 0;
  for (const auto& c : cases) {
    const zzh::number_result result = session.number_in_batch(c.name, {}, c.form);
    EXPECT_EQ(zzh::u16_to_utf8(zzh::no_number_reason(c.name, result)), c.reason) << zzh::u16_to_utf8(c.name);
    report.add({u"line", ++line}, c.name, result);
  }
  const std::vector<std::string> want = {
      "line 1: removed from “IBM张三” before numbering: Latin letters “IBM”",
      "line 2: removed from “张䶮三” before numbering: characters outside U+4E00..U+9FA5 “䶮”",
      "line 4: no number: the statement of responsibility “著” names no author",
      "line 5: no number: “John Smith” has no Chinese character (U+4E00..U+9FA5) left after preparation",
      "line 6: no number: the name is empty",
  };
  EXPECT_EQ(messages, want);
}
