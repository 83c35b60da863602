// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/table_learning.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <unordered_map>

#include "engine/check_author_table.h"
#include "engine/chinese_characters.h"
#include "engine/number_author_name.h"
#include "engine/number_for_split.h"
#include "engine/reading_of.h"
#include "engine/subdivision_number.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// The sub-division tables a row may name, 0 for none, and the largest sub-number of each.
constexpr std::array<std::int16_t, 5> subtables{0, 2, 3, 5, 10};
constexpr std::array<std::int32_t, 5> largest_sub{0, 1, 2, 4, 9};
constexpr std::int32_t largest_number = 32767;

// Costs of the segmentation, in thousandths of a record: every record a row does not explain costs
// one record, and every further segment costs one and a half, so that one or two wrong records never
// open a segment of their own.
constexpr std::int64_t miss_cost = 1000;
constexpr std::int64_t segment_cost = 1500;

std::size_t subtable_index(std::int32_t table) {
  for (std::size_t i = 0; i < subtables.size(); ++i)
    if (subtables[i] == table) return i;
  return 0;
}

// A given name's reading as segments compare it: upper case, without its tone digit.
std::u16string cleaned_pinyin(const std::u16string& reading) {
  std::u16string clean = to_upper(reading);
  if (!clean.empty() && clean.back() >= u'0' && clean.back() <= u'9') clean.pop_back();
  return clean;
}

struct open_row {
  std::u16string word, reading, segment;
  std::int32_t main_number = 0;
  std::int32_t table = 0;
};

struct learned_row {
  std::u16string segment;
  std::int32_t main_number = 0;
  std::int32_t table = 0;
};

// What one record shows about its entry reading: the given name's cleaned pinyin ("" for none),
// the sub-number each sub-division table would add, and the number the catalogue gives.
struct observation {
  std::u16string pinyin;
  std::array<std::int16_t, 5> subs{};
  std::int32_t value = 0;
};

// An entry reading and the forms that share its rows in the open table (张 zhang1, or 爱 and 愛 ai4).
struct unit {
  std::u16string reading;
  std::vector<std::u16string> words;
  std::vector<std::u16string> open_words;  // as the open table has them, for the report
  std::vector<open_row> open_rows;
  std::size_t open_order = 0;  // where its first row stands in the open table
  std::vector<observation> observations;
  std::vector<learned_row> rows;  // what goes into the table
  bool anchored = false;          // rows learned from records, kept where the numbers put them
  bool dropped = false;
  std::string note;
};

// What the table checker takes as an entry and a reading: Chinese characters, and lower-case
// pinyin syllables each with an optional tone digit 1-4.
bool is_entry(std::u16string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), is_chinese_character);
}

bool is_reading(std::u16string_view reading) {
  if (reading.empty() || reading.front() < u'a' || reading.front() > u'z') return false;
  for (std::size_t i = 1; i < reading.size(); ++i) {
    const char16_t c = reading[i];
    const bool letter = c >= u'a' && c <= u'z';
    const bool tone = c >= u'1' && c <= u'4' && reading[i - 1] >= u'a' && reading[i - 1] <= u'z';
    if (!letter && !tone) return false;
  }
  return true;
}

bool is_segment(std::u16string_view segment) {
  return !segment.empty() &&
         std::all_of(segment.begin(), segment.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
}

// An open table loaded from a container need not pass the checker that the learned table must
// pass: entries and readings it refuses are left out, and of an entry reading's rows those whose
// segments are no upper-case bound ascending from A, or whose sub-division table the engine does
// not know, are mended or left out.
void make_checkable(unit& u) {
  u.words.erase(std::remove_if(u.words.begin(), u.words.end(), [](const auto& w) { return !is_entry(w); }),
                u.words.end());
  if (u.words.empty() || !is_reading(u.reading)) {
    u.dropped = true;
    u.note = "left out: the open table's entry or reading is not one the table checker takes";
    return;
  }
  std::vector<open_row> rows;
  for (auto row : u.open_rows) {
    if (!is_segment(row.segment) || (!rows.empty() && !(rows.back().segment < row.segment))) continue;
    if (subtables[subtable_index(row.table)] != row.table) row.table = 0;
    rows.push_back(std::move(row));
  }
  if (rows.empty()) rows.push_back({u.words.front(), u.reading, u"A", 0, 0});
  rows.front().segment = u"A";
  u.open_rows = std::move(rows);
}

std::int32_t end_of(const std::vector<learned_row>& rows) {
  return rows.back().main_number + largest_sub[subtable_index(rows.back().table)];
}

// The shortest beginning of `pinyin` that sorts after `after`: a segment bound that puts `pinyin`
// in a new segment and leaves `after` in the one before.
std::u16string bound_between(const std::u16string& after, const std::u16string& pinyin) {
  for (std::size_t length = 1; length <= pinyin.size(); ++length) {
    std::u16string bound = pinyin.substr(0, length);
    if (after < bound) return bound;
  }
  return {};
}

// The given-name readings a catalogue can hold (the dictionary's, cleaned), each weighed by how
// often the catalogue's given names begin with it (plus one), in ascending order.
struct reading_weights {
  std::vector<std::u16string> readings;
  std::vector<long> weights;
};

// A bound between the segment that ends with `below` and the one that begins with `above`, at the
// weighted middle of the readings between them: where the records show no bound, a given name
// between the two is as likely to belong to either.
std::u16string bound_in_gap(const std::u16string& below, const std::u16string& above, const reading_weights& known) {
  const auto first = std::upper_bound(known.readings.begin(), known.readings.end(), below);
  const auto last = std::lower_bound(first, known.readings.end(), above);
  const auto offset = [&](auto at) { return static_cast<std::size_t>(at - known.readings.begin()); };
  long total = 0;
  for (auto at = first; at != last; ++at) total += known.weights[offset(at)];
  long lower = 0;
  auto at = first;
  for (; at != last && 2 * (lower + known.weights[offset(at)]) <= total; ++at) lower += known.weights[offset(at)];
  if (at == first) return bound_between(below, above);
  // The readings from `at` on go to the upper segment: the shortest bound that keeps the one
  // before `at` below it.
  const std::u16string& split = at == last ? above : *at;
  return bound_between(*(at - 1), split);
}

// The rows that explain `observations` with the fewest exceptions: the observations sorted by
// pinyin are cut into runs of equal-pinyin groups, each run one segment with one main number and
// one sub-division table; main numbers rise from segment to segment with room for their
// sub-numbers. A Viterbi pass over the groups, the states being the candidate (table, main number)
// pairs that some record supports. Of tables that explain the records as well, the one with the
// lowest `tie_cost` (per table index) wins. Main numbers stay above `above`, and their
// sub-numbers below `below`.
std::vector<learned_row> infer_rows(std::vector<observation>& observations, const std::array<int, 5>& tie_cost,
                                    const reading_weights& known, std::int32_t above = -1,
                                    std::int32_t below = largest_number + 1) {
  const auto admissible = [&](std::size_t t, std::int32_t main) {
    return main > above && main >= 0 && main + largest_sub[t] < below;
  };
  std::sort(observations.begin(), observations.end(),
            [](const observation& a, const observation& b) { return a.pinyin < b.pinyin; });
  std::vector<std::size_t> group_start;
  for (std::size_t i = 0; i < observations.size(); ++i)
    if (i == 0 || observations[i].pinyin != observations[i - 1].pinyin) group_start.push_back(i);
  const std::size_t groups = group_start.size();
  group_start.push_back(observations.size());

  // Candidates keyed table index * 2^20 + main number.
  std::vector<std::int64_t> candidates;
  for (const auto& seen : observations)
    for (std::size_t t = 0; t < subtables.size(); ++t) {
      const std::int32_t main = seen.value - seen.subs[t];
      if (admissible(t, main)) candidates.push_back(static_cast<std::int64_t>(t) << 20 | main);
    }
  std::sort(candidates.begin(), candidates.end());
  // A candidate that one record alone supports never opens a segment (it would cost more than the
  // record it explains); in a large entry such candidates, mostly wrong numbers, are left out, so
  // that the pass stays within its states however many mistakes an entry holds.
  constexpr std::size_t large_entry = 20;
  if (observations.size() >= large_entry) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < candidates.size();) {
      std::size_t same = i;
      while (same < candidates.size() && candidates[same] == candidates[i]) ++same;
      if (same - i >= 2) candidates[kept++] = candidates[i];
      i = same;
    }
    candidates.resize(kept);
  } else {
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  }
  const std::size_t count = candidates.size();
  if (count == 0) return {};
  const auto table_of = [&](std::size_t c) { return static_cast<std::size_t>(candidates[c] >> 20); };
  const auto main_of = [&](std::size_t c) { return static_cast<std::int32_t>(candidates[c] & 0xFFFFF); };
  const auto index_of = [&](std::int64_t key) {
    return static_cast<std::size_t>(std::lower_bound(candidates.begin(), candidates.end(), key) -
                                    candidates.begin());
  };
  std::vector<std::size_t> by_main(count), by_end(count);
  std::iota(by_main.begin(), by_main.end(), 0);
  std::iota(by_end.begin(), by_end.end(), 0);
  std::sort(by_main.begin(), by_main.end(), [&](std::size_t a, std::size_t b) { return main_of(a) < main_of(b); });
  std::sort(by_end.begin(), by_end.end(), [&](std::size_t a, std::size_t b) {
    return main_of(a) + largest_sub[table_of(a)] < main_of(b) + largest_sub[table_of(b)];
  });
  const auto start_cost = [&](std::size_t c) { return segment_cost + tie_cost[table_of(c)]; };

  // Where a new segment may start: not at the first group, and only where a bound above A exists.
  std::vector<std::u16string> bounds(groups);
  for (std::size_t k = 1; k < groups; ++k) {
    const std::u16string& before = observations[group_start[k - 1]].pinyin;
    bounds[k] = bound_in_gap(std::max(before, std::u16string(u"A")), observations[group_start[k]].pinyin, known);
  }

  constexpr std::int64_t unreachable = std::numeric_limits<std::int64_t>::max() / 4;
  constexpr std::int32_t continued = -1;
  std::vector<std::int64_t> cost(count, unreachable), next(count);
  std::vector<std::int32_t> back(groups * count, continued);
  std::vector<std::int32_t> support(count, 0);
  std::vector<std::size_t> touched;
  for (std::size_t k = 0; k < groups; ++k) {
    // How many records of this group each candidate explains.
    touched.clear();
    for (std::size_t i = group_start[k]; i < group_start[k + 1]; ++i)
      for (std::size_t t = 0; t < subtables.size(); ++t) {
        const std::int32_t main = observations[i].value - observations[i].subs[t];
        if (!admissible(t, main)) continue;
        const std::int64_t key = static_cast<std::int64_t>(t) << 20 | main;
        const std::size_t c = index_of(key);
        if (c == count || candidates[c] != key) continue;
        if (support[c]++ == 0) touched.push_back(c);
      }
    const std::int64_t group_size = static_cast<std::int64_t>(group_start[k + 1] - group_start[k]);
    if (k == 0) {
      for (std::size_t c = 0; c < count; ++c) {
        next[c] = start_cost(c) + group_size * miss_cost;
        back[c] = continued;
      }
    } else {
      next = cost;
      if (!bounds[k].empty()) {
        // A new segment's main number must pass the previous one's largest sub-number.
        std::int64_t best = unreachable;
        std::int32_t best_from = continued;
        std::size_t e = 0;
        for (const std::size_t c : by_main) {
          while (e < count && main_of(by_end[e]) + largest_sub[table_of(by_end[e])] < main_of(c)) {
            if (cost[by_end[e]] < best) {
              best = cost[by_end[e]];
              best_from = static_cast<std::int32_t>(by_end[e]);
            }
            ++e;
          }
          if (best < unreachable && best + start_cost(c) < next[c]) {
            next[c] = best + start_cost(c);
            back[k * count + c] = best_from;
          }
        }
      }
      for (std::size_t c = 0; c < count; ++c)
        if (next[c] < unreachable) next[c] += group_size * miss_cost;
    }
    for (const std::size_t c : touched) {
      if (next[c] < unreachable) next[c] -= support[c] * miss_cost;
      support[c] = 0;
    }
    std::swap(cost, next);
  }

  std::size_t state = static_cast<std::size_t>(std::min_element(cost.begin(), cost.end()) - cost.begin());
  std::vector<learned_row> rows;
  for (std::size_t k = groups; k-- > 0;) {
    const std::int32_t from = back[k * count + state];
    if (k == 0 || from != continued) {
      rows.push_back({k == 0 ? std::u16string(u"A") : bounds[k], main_of(state),
                      subtables[table_of(state)]});
      if (k > 0) state = static_cast<std::size_t>(from);
    }
  }
  std::reverse(rows.begin(), rows.end());
  return rows;
}

std::u16string rows_text(const std::vector<learned_row>& rows) {
  std::u16string text;
  for (const auto& row : rows) {
    if (!text.empty()) text += u"; ";
    text += row.segment + u" " + utf8_to_u16(std::to_string(row.main_number)) + u"/" +
            utf8_to_u16(std::to_string(row.table));
  }
  return text;
}

std::u16string joined(const std::vector<std::u16string>& words) {
  std::u16string text;
  for (const auto& word : words) text += (text.empty() ? u"" : u" ") + word;
  return text;
}

// The open table's rows in file order, with their main numbers decoded.
std::vector<open_row> read_open_rows(const reference_table& open_table) {
  std::vector<open_row> rows;
  const long count = open_table.row_count();
  rows.reserve(static_cast<std::size_t>(count));
  for (long r = 1; r <= count; ++r) {
    const auto text = [&](int column) {
      return std::u16string(open_table.text_at(column, r).value_or(std::u16string_view()));
    };
    rows.push_back({text(author_column::word), text(author_column::reading), text(author_column::segment),
                    decode_main_number(open_table, static_cast<std::int32_t>(r)),
                    open_table.number_at(author_column::subdivision_table, r).value_or(0)});
  }
  return rows;
}

// The entries of the open table and how a name splits into one of them and its given name.
class entry_index {
 public:
  explicit entry_index(const std::vector<open_row>& rows, std::vector<unit>& units) {
    // The rows of each entry reading, in file order; forms whose rows are the same share a unit.
    std::map<std::pair<std::u16string, std::u16string>, std::vector<std::size_t>> rows_of;
    std::vector<std::pair<std::u16string, std::u16string>> order;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      auto& list = rows_of[{rows[i].word, rows[i].reading}];
      if (list.empty()) order.emplace_back(rows[i].word, rows[i].reading);
      list.push_back(i);
    }
    std::map<std::vector<std::tuple<std::u16string, std::u16string, std::int32_t, std::int32_t>>, std::size_t>
        shared;
    for (const auto& key : order) {
      const auto& list = rows_of[key];
      std::vector<std::tuple<std::u16string, std::u16string, std::int32_t, std::int32_t>> numbers;
      for (const std::size_t i : list)
        numbers.emplace_back(rows[i].reading, rows[i].segment, rows[i].main_number, rows[i].table);
      auto [place, fresh] = shared.try_emplace(numbers, units.size());
      if (fresh) {
        unit u;
        u.reading = key.second;
        u.open_order = list.front();
        for (const std::size_t i : list) u.open_rows.push_back(rows[i]);
        units.push_back(std::move(u));
      }
      units[place->second].words.push_back(key.first);
      m_readings[key.first].push_back({key.second, place->second});
      m_longest = std::max(m_longest, key.first.size());
    }
  }

  struct reading_unit {
    std::u16string reading;
    std::size_t unit = 0;
  };

  /// The readings of an entry in table order, or nullptr when it is no entry.
  const std::vector<reading_unit>* readings(const std::u16string& word) const {
    const auto found = m_readings.find(word);
    return found == m_readings.end() ? nullptr : &found->second;
  }

  /// The engine's split of a prepared name: the longest beginning that is an entry and leaves a
  /// given name with a reading (the engine finds no segment for one without). False for none (a rare
  /// surname, which the engine numbers by another rule).
  bool split(const std::u16string& prepared, const reference_table& dictionary, std::u16string& entry,
             std::u16string& given) const {
    for (std::size_t k = std::min(prepared.size(), m_longest); k >= 1; --k) {
      entry = prepared.substr(0, k);
      if (!m_readings.count(entry)) continue;
      given = prepared.substr(k);
      if (given.empty() || !reading_of(given, dictionary).empty()) return true;
    }
    return false;
  }

 private:
  std::unordered_map<std::u16string, std::vector<reading_unit>> m_readings;
  std::size_t m_longest = 0;
};

// What the records of one entry form say: records per reading.
struct word_use {
  std::map<std::size_t, long> by_unit;  // unit -> records
  long total = 0;
};

// Places the units of one letter: the learned ones where their numbers are (the heaviest set of
// them whose numbers rise with the table's order), the others between them with the open table's
// segments and sub-division tables when there is room, as one row when there is less, sharing the
// numbers of the entry before them of the same reading when there is none, else left out. A learned
// unit whose numbers overlap the kept ones is learned again from those of its records that fit
// between its neighbours (`relearn`, which gives no rows when none do).
using relearning = std::function<std::vector<learned_row>(unit&, std::int32_t above, std::int32_t below)>;
void place_letter(std::vector<unit*>& letter, const relearning& relearn) {
  // The learned units that keep their numbers: a heaviest chain of rising, non-overlapping spans.
  std::vector<std::size_t> anchors;
  for (std::size_t i = 0; i < letter.size(); ++i)
    if (letter[i]->anchored) anchors.push_back(i);
  std::vector<long> weight(anchors.size());
  std::vector<long> from(anchors.size(), -1);
  for (std::size_t a = 0; a < anchors.size(); ++a) {
    const unit& here = *letter[anchors[a]];
    weight[a] = static_cast<long>(here.observations.size());
    for (std::size_t b = 0; b < a; ++b) {
      const unit& before = *letter[anchors[b]];
      if (end_of(before.rows) < here.rows.front().main_number &&
          weight[b] + static_cast<long>(here.observations.size()) > weight[a]) {
        weight[a] = weight[b] + static_cast<long>(here.observations.size());
        from[a] = static_cast<long>(b);
      }
    }
  }
  std::vector<bool> kept(letter.size(), false);
  if (!anchors.empty()) {
    long a = static_cast<long>(std::max_element(weight.begin(), weight.end()) - weight.begin());
    for (; a >= 0; a = from[static_cast<std::size_t>(a)]) kept[anchors[static_cast<std::size_t>(a)]] = true;
  }
  std::int32_t above = -1;
  for (std::size_t i = 0; i < letter.size(); ++i) {
    unit& u = *letter[i];
    if (kept[i]) {
      above = end_of(u.rows);
      continue;
    }
    if (!u.anchored) continue;
    std::size_t next = i + 1;
    while (next < letter.size() && !kept[next]) ++next;
    const std::int32_t below = next < letter.size() ? letter[next]->rows.front().main_number : largest_number + 1;
    u.rows = relearn(u, above, below);
    if (!u.rows.empty()) {
      kept[i] = true;
      above = end_of(u.rows);
      u.note = "learned from the records whose numbers fit between the neighbouring entries'";
    } else {
      u.anchored = false;
      u.note = "kept the open table's rows: the learned numbers overlap a neighbouring entry's";
    }
  }

  std::int32_t cursor = 0;  // the last number taken
  const unit* previous = nullptr;
  std::size_t i = 0;
  while (i < letter.size()) {
    if (letter[i]->anchored) {
      cursor = end_of(letter[i]->rows);
      previous = letter[i];
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < letter.size() && !letter[end]->anchored) ++end;
    const bool bounded = end < letter.size();
    const std::int32_t limit = bounded ? letter[end]->rows.front().main_number : largest_number + 1;
    const std::int64_t room = static_cast<std::int64_t>(limit) - cursor - 1;
    std::int64_t needed = 0;
    std::size_t open_rows = 0;
    for (std::size_t j = i; j < end; ++j)
      for (const auto& row : letter[j]->open_rows) {
        needed += 1 + largest_sub[subtable_index(row.table)];
        ++open_rows;
      }
    if (needed <= room) {
      // The open rows, spread evenly over the gap (packed after the last learned entry).
      const std::int64_t spare = bounded ? (room - needed) / static_cast<std::int64_t>(open_rows + 1) : 0;
      for (std::size_t j = i; j < end; ++j) {
        unit& u = *letter[j];
        for (const auto& row : u.open_rows) {
          const auto main = static_cast<std::int32_t>(cursor + 1 + spare);
          u.rows.push_back({row.segment, main, row.table});
          cursor = main + largest_sub[subtable_index(row.table)];
        }
        previous = &u;
      }
    } else {
      for (std::size_t j = i; j < end; ++j) {
        unit& u = *letter[j];
        const std::string why = u.note.empty() ? "" : u.note + "; ";
        if (cursor + 1 < limit) {
          u.rows.push_back({u"A", cursor + 1, 0});
          cursor += 1;
          u.note = why + "one row without sub-division: too few numbers between the learned entries";
        } else if (previous && previous->reading == u.reading && !previous->rows.empty()) {
          u.rows = previous->rows;
          u.note = why + "shares the numbers of " + u16_to_utf8(previous->words.front()) +
                   ": no number left between the learned entries";
        } else {
          u.dropped = true;
          u.note = why + "left out: no number left between the learned entries";
          continue;
        }
        previous = &u;
      }
    }
    i = end;
  }
}

std::u16string table_text(const std::vector<unit>& units) {
  std::vector<const unit*> order;
  for (const auto& u : units)
    if (!u.dropped && !u.words.empty() && !u.rows.empty()) order.push_back(&u);
  // Readings ascend; within a reading the numbers do.
  std::stable_sort(order.begin(), order.end(), [](const unit* a, const unit* b) {
    if (a->reading != b->reading) return a->reading < b->reading;
    return a->rows.front().main_number < b->rows.front().main_number;
  });
  std::u16string text(author_table_header);
  text += u'\n';
  for (const unit* u : order)
    for (const auto& word : u->words)
      for (const auto& row : u->rows)
        text += word + u'\t' + u->reading + u'\t' + row.segment + u'\t' +
                utf8_to_u16(std::to_string(row.main_number)) + u'\t' + utf8_to_u16(std::to_string(row.table)) +
                u'\n';
  return text;
}

}  // namespace

std::u16string catalogue_number::text() const { return std::u16string(1, letter) + number_text(value) + rare; }

std::optional<catalogue_number> parse_catalogue_number(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
  if (at >= value.size()) return std::nullopt;
  char letter = value[at];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  ++at;
  const std::size_t digits = at;
  std::int64_t number = 0;
  while (at < value.size() && value[at] >= '0' && value[at] <= '9' && at - digits < 6)
    number = number * 10 + (value[at++] - '0');
  if (at == digits || number > largest_number + 9) return std::nullopt;
  // A longer run of digits, or a letter straight after them, is no author number.
  if (at < value.size() && ((value[at] >= '0' && value[at] <= '9') || (value[at] >= 'A' && value[at] <= 'Z') ||
                            (value[at] >= 'a' && value[at] <= 'z')))
    return std::nullopt;
  catalogue_number parsed{static_cast<char16_t>(letter), static_cast<std::int32_t>(number), {}};
  // A rare surname's mark: ".9" and one digit, not followed by another digit.
  if (value.substr(at, 2) == ".9" && at + 2 < value.size() && value[at + 2] >= '1' && value[at + 2] <= '9' &&
      (at + 3 >= value.size() || value[at + 3] < '0' || value[at + 3] > '9'))
    parsed.rare = utf8_to_u16(std::string(value.substr(at, 3)));
  return parsed;
}

bool is_held_out(std::size_t position, double percent) {
  if (percent <= 0) return false;
  // A fixed mix of the position, so that the same records are held out on every run.
  std::uint64_t x = position * 0x9E3779B97F4A7C15ull;
  x ^= x >> 31;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 29;
  return static_cast<double>(x % 10000) < percent * 100;
}

learning_result learn_author_table(const std::vector<catalogue_record>& records, const reference_table& open_table,
                                   const reference_table& dictionary, const learning_options& options,
                                   const learning_progress& progress) {
  learning_result result;
  const std::vector<open_row> rows = read_open_rows(open_table);
  std::vector<unit> units;
  const entry_index entries(rows, units);
  std::unordered_map<std::u16string, word_use> uses;

  result.records = static_cast<long>(records.size());
  result.record_entries.assign(records.size(), -1);
  result.record_numbers.assign(records.size(), {});
  std::u16string entry, given;
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (progress && r % 4096 == 0) progress(r, records.size());
    const catalogue_record& record = records[r];
    const auto number = parse_catalogue_number(record.number);
    if (!number) {
      ++result.without_number;
      continue;
    }
    const std::u16string prepared = prepare_author_name(utf8_to_u16(record.name));
    if (prepared.empty()) {
      ++result.without_name;
      continue;
    }
    result.record_numbers[r] = number->text();
    if (!entries.split(prepared, dictionary, entry, given)) {
      ++result.without_entry;
      continue;
    }
    // The number's letter says which of the entry's readings the library numbered it under.
    const auto& readings = *entries.readings(entry);
    const entry_index::reading_unit* under = nullptr;
    for (const auto& reading : readings)
      if (to_upper(reading.reading.substr(0, 1)) == std::u16string(1, number->letter)) {
        under = &reading;
        break;
      }
    result.record_entries[r] = static_cast<std::int32_t>(under ? under->unit : readings.front().unit);
    if (is_held_out(record.position, options.holdout_percent)) continue;
    if (!under) {
      ++result.unmatched_letter;
      continue;
    }
    // A rare surname's number says nothing about the entry's rows.
    if (!number->rare.empty()) continue;
    observation seen;
    seen.value = number->value;
    if (!given.empty()) {
      seen.pinyin = cleaned_pinyin(reading_of(given, dictionary));
      if (given.size() > 1) {
        // Double name: the first letter of the third character's pinyin.
        const std::u16string third = cleaned_pinyin(reading_of(given.substr(1), dictionary)).substr(0, 1);
        for (std::size_t t = 0; t < subtables.size(); ++t) seen.subs[t] = subdivision_number(subtables[t], true, third);
      } else if (seen.pinyin.size() > 1) {
        // Single name: the last letter of its pinyin.
        const std::u16string last = seen.pinyin.substr(seen.pinyin.size() - 1);
        for (std::size_t t = 0; t < subtables.size(); ++t) seen.subs[t] = subdivision_number(subtables[t], false, last);
      }
    }
    units[under->unit].observations.push_back(std::move(seen));
    auto& use = uses[entry];
    ++use.by_unit[under->unit];
    ++use.total;
  }

  for (auto& u : units) {
    u.open_words = u.words;
    make_checkable(u);
  }

  // A reading the library does not use is left out when the entry's records show another one, so
  // that the entry's first reading is the library's.
  for (const auto& [word, use] : uses) {
    if (use.total < static_cast<long>(options.min_records)) continue;
    for (const auto& reading : *entries.readings(word)) {
      const auto found = use.by_unit.find(reading.unit);
      const long seen = found == use.by_unit.end() ? 0 : found->second;
      if (seen * 20 >= use.total && seen >= static_cast<long>(std::min<std::size_t>(options.min_records, 2))) continue;
      unit& u = units[reading.unit];
      u.words.erase(std::remove(u.words.begin(), u.words.end(), word), u.words.end());
      if (u.words.empty()) {
        u.dropped = true;
        u.note = "left out: the library numbers " + u16_to_utf8(word) + " under another reading";
      }
    }
  }

  // The readings given names begin with, weighed by the catalogue.
  reading_weights known;
  {
    std::map<std::u16string, long> weights;
    for (long r = 1; r <= dictionary.row_count(); ++r) {
      const std::u16string reading =
          cleaned_pinyin(to_lower(dictionary.text_at(dictionary_column::reading, r).value_or(u"")));
      if (!reading.empty()) weights.try_emplace(reading, 1);
    }
    for (const auto& u : units)
      for (const auto& seen : u.observations)
        if (!seen.pinyin.empty()) ++weights.try_emplace(seen.pinyin, 1).first->second;
    for (const auto& [reading, weight] : weights) {
      known.readings.push_back(reading);
      known.weights.push_back(weight);
    }
  }
  // The entries with many records first; the sub-division tables they use most then settle the
  // ties of the entries with few that the open table's own table for the entry leaves.
  constexpr std::size_t many_records = 20;
  std::array<long, 5> table_use{};
  const auto learn = [&](unit& u, const std::array<int, 5>& ties) {
    u.rows = infer_rows(u.observations, ties, known);
    u.anchored = !u.rows.empty();
    u.note = "learned";
  };
  for (auto& u : units) {
    if (u.dropped || u.observations.size() < std::max(many_records, options.min_records)) continue;
    std::array<int, 5> open_ties{1, 1, 1, 1, 1};
    open_ties[subtable_index(u.open_rows.front().table)] = 0;
    learn(u, open_ties);
    for (const auto& row : u.rows) ++table_use[subtable_index(row.table)];
  }
  std::array<int, 5> tie_cost{};
  for (std::size_t t = 0; t < tie_cost.size(); ++t)
    for (std::size_t other = 0; other < tie_cost.size(); ++other)
      tie_cost[t] += table_use[other] > table_use[t] || (table_use[other] == table_use[t] && other > t);
  // An entry with few records rarely shows which sub-division table its segment has: the open
  // table's own for the entry (a rare surname's small one, a common surname's ten) decides before
  // the tables the entries with many records use most.
  const auto few_ties = [&](const unit& u) {
    std::array<int, 5> ties{};
    for (std::size_t t = 0; t < ties.size(); ++t) ties[t] = tie_cost[t] + 1;
    ties[subtable_index(u.open_rows.front().table)] = 0;
    return ties;
  };
  for (auto& u : units) {
    if (u.dropped || u.anchored) continue;
    if (u.observations.size() >= options.min_records) {
      learn(u, few_ties(u));
    } else {
      u.note = u.observations.empty() ? "kept the open table's rows: no records"
                                      : "kept the open table's rows: fewer than " +
                                            std::to_string(options.min_records) + " records";
    }
  }

  // Each letter's units in table order: readings ascending, the learned ones of a reading by their
  // numbers, the others after them in the open table's order.
  std::map<char16_t, std::vector<unit*>> letters;
  for (auto& u : units)
    if (!u.dropped) letters[u.reading.front()].push_back(&u);
  for (auto& [letter, list] : letters) {
    std::stable_sort(list.begin(), list.end(), [](const unit* a, const unit* b) {
      if (a->reading != b->reading) return a->reading < b->reading;
      if (a->anchored != b->anchored) return a->anchored;
      if (a->anchored) return a->rows.front().main_number < b->rows.front().main_number;
      return a->open_order < b->open_order;
    });
    place_letter(list, [&](unit& u, std::int32_t above, std::int32_t below) {
      return infer_rows(u.observations, u.observations.size() >= many_records ? tie_cost : few_ties(u), known,
                        above, below);
    });
  }

  result.table = table_text(units);
  // The report lists the entry readings in the open table's order; result.record_entries index it.
  for (const auto& u : units) {
    result.entries.push_back({joined(u.words.empty() ? u.open_words : u.words), u.reading,
                              static_cast<long>(u.observations.size()), 0, u.dropped ? u"" : rows_text(u.rows),
                              u.note});
    if (u.dropped)
      ++result.entries_dropped;
    else if (u.anchored)
      ++result.entries_learned;
    else
      ++result.entries_kept;
  }
  if (progress) progress(records.size(), records.size());
  return result;
}

void measure_agreement(const std::vector<catalogue_record>& records, const reference_table& learned_table,
                       const reference_table& dictionary, const learning_options& options,
                       learning_result& result, const learning_progress& progress,
                       const reading_hints* usual) {
  reference_table table = learned_table;
  std::u16string process;
  std::vector<long> large(result.entries.size(), 0);
  for (auto& entry : result.entries) entry.agreeing = 0;
  result.learned_from = result.agreeing = result.held_out = result.held_out_agreeing = 0;
  result.held_out_large = result.held_out_large_agreeing = 0;
  result.disagreements.clear();
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (progress && r % 4096 == 0) progress(r, records.size());
    const std::u16string& expected = result.record_numbers[r];
    if (expected.empty()) continue;
    const std::u16string learned = number_author_name(utf8_to_u16(records[r].name), process, table, dictionary, {}, usual);
    const bool agrees = learned == expected;
    const std::int32_t entry = result.record_entries[r];
    if (is_held_out(records[r].position, options.holdout_percent)) {
      ++result.held_out;
      result.held_out_agreeing += agrees;
      if (entry >= 0 && result.entries[static_cast<std::size_t>(entry)].records >= 20) {
        ++result.held_out_large;
        result.held_out_large_agreeing += agrees;
      }
      continue;
    }
    ++result.learned_from;
    result.agreeing += agrees;
    if (entry >= 0) result.entries[static_cast<std::size_t>(entry)].agreeing += agrees;
    if (!agrees)
      result.disagreements.push_back(
          {records[r], learned, entry >= 0 ? result.entries[static_cast<std::size_t>(entry)].words : u""});
  }
  if (progress) progress(records.size(), records.size());
}

}  // namespace zzh
