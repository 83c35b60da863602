// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/place_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/text_utils.h"

namespace zzh {
namespace {

// An entry reading learned from `records` records with one row at `main_number`.
entry_reading learned(const char16_t* word, std::int32_t main_number, std::int32_t table = 0,
                      std::size_t records = 1) {
  entry_reading u;
  u.reading = u"zhang1";
  u.words = {word};
  u.rows = {{u"A", main_number, table}};
  u.observations.resize(records);
  u.anchored = true;
  u.note = "learned";
  return u;
}

// An entry reading without records, with the open table's row A of sub-division table `table`.
entry_reading unlearned(const char16_t* word, std::int32_t table, const char16_t* reading = u"zhang1") {
  entry_reading u;
  u.reading = reading;
  u.words = {word};
  u.open_rows = {{word, reading, u"A", 0, table}};
  return u;
}

std::string rows_of(const entry_reading& u) {
  std::string text = u.dropped ? "dropped" : "";
  for (const auto& row : u.rows)
    text += (text.empty() ? "" : "; ") + u16_to_utf8(row.segment) + " " + std::to_string(row.main_number) +
            "/" + std::to_string(row.table);
  return text;
}

// An entry reading without records between two learned ones gets the open table's rows spread over
// the numbers between them, one row without sub-division when they do not fit, the numbers of the
// entry before of its reading when no number is left, and else nothing.
TEST(place_entries, the_open_rows_fit_between_the_learned_entries_as_the_numbers_allow) {
  const struct {
    std::int32_t next;  // the main number of the learned entry after (the one before is at 100)
    const char16_t* reading;
    const char* want;
    const char* note;
  } cases[] = {
      {200, u"zhang1", "A 145/10", ""},  // 99 numbers free, 10 taken: the spare split evenly
      {105, u"zhang1", "A 101/0",
       "one row without sub-division: too few numbers between the learned entries"},
      {101, u"zhang1", "A 100/0", "shares the numbers of 张: no number left between the learned entries"},
      {101, u"zhao4", "dropped", "left out: no number left between the learned entries"},
  };
  for (const auto& c : cases) {
    entry_reading before = learned(u"张", 100), open = unlearned(u"章", 10, c.reading),
                  after = learned(u"彰", c.next);
    std::vector<entry_reading*> letter{&before, &open, &after};
    place_entries(letter,
                  [](entry_reading&, std::int32_t, std::int32_t) { return std::vector<learned_row>{}; });
    EXPECT_EQ(rows_of(open), c.want) << c.next;
    EXPECT_EQ(open.note, c.note) << c.next;
    EXPECT_EQ(rows_of(before), "A 100/0");
    EXPECT_EQ(rows_of(after), "A " + std::to_string(c.next) + "/0");
  }
}

// Of two learned entries whose numbers overlap, the one with more records keeps its numbers; the
// other is learned again between its neighbours, and keeps the open table's rows, placed after the
// first, when that gives none.
TEST(place_entries, the_lighter_of_two_overlapping_learned_entries_is_learned_again) {
  for (const bool relearnable : {true, false}) {
    entry_reading heavy = learned(u"张", 100, 10, 5), light = learned(u"章", 105, 0, 1);
    light.open_rows = {{u"章", u"zhang1", u"A", 0, 3}};
    std::vector<entry_reading*> letter{&heavy, &light};
    std::int32_t above = 0, below = 0;
    place_entries(letter, [&](entry_reading&, std::int32_t a, std::int32_t b) {
      above = a;
      below = b;
      return relearnable ? std::vector<learned_row>{{u"A", 120, 0}} : std::vector<learned_row>{};
    });
    EXPECT_EQ(above, 109) << relearnable;  // after the heavy entry's sub-numbers
    EXPECT_EQ(below, largest_number + 1) << relearnable;
    EXPECT_EQ(rows_of(heavy), "A 100/10");
    EXPECT_EQ(rows_of(light), relearnable ? "A 120/0" : "A 110/3") << relearnable;
    EXPECT_EQ(light.note,
              relearnable ? "learned from the records whose numbers fit between the neighbouring entries'"
                          : "kept the open table's rows: the learned numbers overlap a neighbouring entry's");
  }
}

}  // namespace
}  // namespace zzh
