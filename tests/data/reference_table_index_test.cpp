// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The indexes of a reference table against its definition: on random tables, sorted by reading or
// not, full of duplicate keys, empty texts and prefixes of other texts, every filter and find
// through the indexes must give what a pass over the rows in file order gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/reference_table.h"
#include "util/text_utils.h"

namespace {

// Few values per column, so that keys repeat; "zh" is a proper beginning of "zhang1", "Zhang" sorts
// before every lower-case reading, and some values of conditions are held by no row.
const std::vector<std::vector<std::string>> author_values = {
    {"", "张", "王", "欧阳", "欧", "它's"},
    {"", "a", "zh", "zhang1", "zhang", "wang2", "ou1yang2", "Zhang", "li3"},
    {"", "A", "H", "P", "a", "HA"},
    {"", "7", "012", "-3", "x"},
    {"0", "2", "10", " 5"},
};
const std::vector<std::vector<std::string>> dictionary_values = {
    {"U+4E00", "U+5F20", ""},
    {"乐", "张", "一", "", "𠀀", "\xEF\xBD\x9E"},  // a supplementary character and U+FF5E sort apart
    {"le4", "yue4", "zhang1", ""},
};
const std::vector<std::string> absent_values = {"zhb", "zz", "b", "王张", "' or '1'='1"};

struct random_table {
  zzh::reference_table indexed;
  zzh::reference_table scanned;
  const std::vector<std::vector<std::string>>* values;
};

std::string pick(std::mt19937& rng, const std::vector<std::string>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// The same rows twice: the indexed table through the UTF-8 loader in two imports (the second adds to
// the first), the scanned one through the UTF-16 loader with its indexes off.
random_table make_table(std::mt19937& rng, const zzh::table_definition& def,
                        const std::vector<std::vector<std::string>>& values, bool sorted_by_second) {
  const std::size_t row_count = std::uniform_int_distribution<std::size_t>(0, 40)(rng);
  std::vector<std::vector<std::string>> rows;
  for (std::size_t r = 0; r < row_count; ++r) {
    std::vector<std::string> row;
    for (const auto& column : values) row.push_back(pick(rng, column));
    rows.push_back(row);
  }
  // The shipped author number table is in ascending order of its readings.
  if (sorted_by_second)
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return zzh::u16(a[1]) < zzh::u16(b[1]); });
  // Lines as files hold them: some with CR LF, fields missing or to spare, a CR inside a field, blank
  // lines between them, and now and then a byte that is no UTF-8.
  std::string first, second;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    const int cut = std::uniform_int_distribution<int>(0, 9)(rng);
    const std::size_t fields = cut == 0 ? 1 : cut == 1 ? rows[r].size() - 1 : rows[r].size();
    for (std::size_t c = 0; c < fields; ++c) line += (c ? "\t" : "") + rows[r][c];
    switch (std::uniform_int_distribution<int>(0, 19)(rng)) {
      case 0:
        line += "\textra\tfields";
        break;
      case 1:
        line += "\r";
        break;
      case 2:
        line += "\r\r";
        break;
      case 3:
        line += "\n\r";
        break;
        line.insert(0, "\xC3(");
        break;
      default:
        break;
    }
    // A cut sequence, a surrogate, a code point past U+10FFFF, an overlong form.
    const char* const bad_bytes[] = {"\xC3(", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE0\x80\x80"};
    if (r == 0 && rows.size() % 3 == 0) line.insert(0, bad_bytes[rows.size() % 4]);
    (r < rows.size() / 2 ? first : second) += line + "\n";
  }
  if (!second.empty() && rows.size() % 5 == 0) second.pop_back();  // no final line feed
  random_table t{zzh::reference_table(def), zzh::reference_table(def), &values};
  std::istringstream in_first(first), in_second(second);
  t.indexed.load_rows(in_first);
  t.indexed.load_rows(in_second);
  t.scanned.use_indexes(false);
  t.scanned.load_text(zzh::u16(first + second));
  return t;
}

zzh::condition random_comparison(std::mt19937& rng, const random_table& t) {
  const auto& def = t.indexed.definition();
  const std::size_t column = std::uniform_int_distribution<std::size_t>(0, def.columns.size() - 1)(rng);
  const bool absent = std::uniform_int_distribution<int>(0, 5)(rng) == 0;
  const std::string value = absent ? pick(rng, absent_values) : pick(rng, (*t.values)[column]);
  const bool at_most = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
  return at_most ? zzh::at_most(static_cast<int>(column), zzh::u16(value))
                 : zzh::equals(static_cast<int>(column), zzh::u16(value));
}

zzh::condition random_condition(std::mt19937& rng, const random_table& t) {
  switch (std::uniform_int_distribution<int>(0, 6)(rng)) {
    case 0:
      return {};
    case 1:
    case 2:
      return zzh::both(random_comparison(rng, t), random_comparison(rng, t));
    default:
      return random_comparison(rng, t);
  }
}

std::string describe(const zzh::condition& cond) {
  std::string out;
  for (const auto& part : cond.parts)
    out += "column " + std::to_string(part.column) + (part.op == zzh::comparison::kind::equals ? " = '" : " <= '") +
           zzh::u16_to_utf8(part.value) + "' ";
  return out;
}

void expect_same_view(const random_table& t, const std::string& context) {
  ASSERT_EQ(t.indexed.row_count(), t.scanned.row_count()) << context;
  const auto& columns = t.indexed.definition().columns;
  for (long r = 1; r <= t.indexed.row_count(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      ASSERT_EQ(t.indexed.get_text(columns[c].name, r), t.scanned.get_text(columns[c].name, r))
          << context << "row " << r << " column " << columns[c].name;
      ASSERT_EQ(t.indexed.get_number(columns[c].name, r), t.scanned.get_number(columns[c].name, r))
          << context << "row " << r << " column " << columns[c].name;
    }
  }
}

void check_random_tables(const zzh::table_definition& def,
                         const std::vector<std::vector<std::string>>& values, unsigned seed) {
  std::mt19937 rng(seed);
  for (int table = 0; table < 150; ++table) {
    random_table t = make_table(rng, def, values, table % 2 == 0);
    expect_same_view(t, "after loading: ");
    for (int step = 0; step < 30; ++step) {
      const zzh::condition cond = random_condition(rng, t);
      const std::string context = "table " + std::to_string(table) + ", filter " + describe(cond) + ": ";
      ASSERT_EQ(t.indexed.set_condition(cond), t.scanned.set_condition(cond)) << context;
      t.indexed.select();
      t.scanned.select();
      expect_same_view(t, context);
      for (int attempt = 0; attempt < 4; ++attempt) {
        const zzh::condition query = random_condition(rng, t);
        const long count = t.indexed.row_count();
        long start = std::uniform_int_distribution<long>(-1, count + 1)(rng);
        long end = std::uniform_int_distribution<long>(-1, count + 1)(rng);
        if (attempt == 0) start = 1, end = count;  // the window the engine uses
        ASSERT_EQ(t.indexed.find_row(query, start, end), t.scanned.find_row(query, start, end))
            << context << "find " << describe(query) << "from " << start << " to " << end;
      }
    }
  }
}

}  // namespace

TEST(reference_table_index, author_tables_answer_as_a_pass_over_the_rows) {
  check_random_tables(zzh::author_table_definition(), author_values, 1);
}

TEST(reference_table_index, dictionaries_answer_as_a_pass_over_the_rows) {
  check_random_tables(zzh::pronunciation_dictionary_definition(), dictionary_values, 2);
}

TEST(reference_table_index, a_load_after_filtering_applies_the_condition_to_all_rows) {
  zzh::reference_table t(zzh::author_table_definition());
  t.load_text(u"张\tzhang1\tA\t1\t0\n王\twang2\tA\t2\t0\n");
  t.set_condition(zzh::equals(zzh::author_column::word, u"张"));
  t.select();
  t.load_text(u"张\tzhang1\tH\t3\t0\n");
  ASSERT_EQ(t.row_count(), 2);
  EXPECT_EQ(t.get_number("stored_number", 2), 3);
  EXPECT_EQ(t.find_row(zzh::equals(zzh::author_column::segment, u"H"), 1, t.row_count()), 2);
}

// An unsorted key column's order costs a few passes over the rows, so it is built only at the
// lookup that makes it pay off; a column already in order is looked up through its index at once.
TEST(reference_table_index, an_unsorted_columns_order_waits_for_the_lookups_that_repay_it) {
  zzh::reference_table t(zzh::author_table_definition());
  t.load_text(u"王\twang2\tA\t1\t0\n王\twang2\tH\t3\t0\n张\tzhang1\tA\t2\t0\n");  // words out of order
  const zzh::table_rows& rows = *t.rows();
  for (std::uint32_t lookup = 1; lookup < zzh::table_rows::lookups_before_order; ++lookup) {
    EXPECT_FALSE(rows.index_pays_off(zzh::author_column::word)) << "lookup " << lookup;
    EXPECT_TRUE(rows.index_pays_off(zzh::author_column::reading)) << "lookup " << lookup;
  }
  EXPECT_TRUE(rows.index_pays_off(zzh::author_column::word));
  EXPECT_TRUE(rows.index_pays_off(zzh::author_column::word));  // and from then on
}

// Views on many threads over fresh rows: every thread's lookups count, one of them builds the order
// while the others still pass over the rows or wait for it, and every answer is the pass's answer.
// (Under -DZZH_SANITIZE=thread this is also the race check of the deferred order.)
TEST(reference_table_index, views_on_many_threads_share_one_deferred_order) {
  std::string text;
  for (int r = 0; r < 3000; ++r)
    text += (r % 3 ? "王" : "张") + std::to_string(r % 97) + "\twang2\tA\t" + std::to_string(r) + "\t0\n";
  zzh::reference_table scanned(zzh::author_table_definition());
  scanned.use_indexes(false);
  scanned.load_text(zzh::u16(text));
  std::vector<std::pair<long, std::int32_t>> want;  // rows and the first row's number, per word
  for (int w = 0; w < 97; ++w) {
    scanned.select(zzh::equals(zzh::author_column::word, zzh::u16("张" + std::to_string(w))));
    want.emplace_back(scanned.row_count(), scanned.get_number("stored_number", 1).value_or(-1));
  }
  zzh::reference_table shared(zzh::author_table_definition());
  shared.load_text(zzh::u16(text));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      zzh::reference_table view = shared;
      for (int i = 0; i < 97; ++i) {
        const int w = (i + 13 * t) % 97;
        view.select(zzh::equals(zzh::author_column::word, zzh::u16("张" + std::to_string(w))));
        if (want[static_cast<std::size_t>(w)] !=
            std::make_pair(view.row_count(), view.get_number("stored_number", 1).value_or(-1)))
          ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}
