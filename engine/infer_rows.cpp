// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/infer_rows.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "engine/learn_author_table.h"

namespace zzh {

namespace {

// Costs of the segmentation, in thousandths of a record: every record a row does not explain costs
// one record, and every further segment costs one and a half, so that one or two wrong records never
// open a segment of their own.
constexpr std::int64_t miss_cost = 1000;
constexpr std::int64_t segment_cost = 1500;

constexpr std::int64_t unreachable = std::numeric_limits<std::int64_t>::max() / 4;
constexpr std::int32_t continued = -1;  // a group that goes on the segment of the group before

// A candidate row's sub-division table (its index in subdivision_choices) and main number as one
// key, so that candidates sort by table, then number.
std::int64_t candidate_key(std::size_t table, std::int32_t main) {
  return static_cast<std::int64_t>(table) << 20 | main;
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

// A bound between the segment that ends with `below` and the one that begins with `above`, at the
// weighted middle of the readings between them: where the records show no bound, a given name
// between the two is as likely to belong to either.
std::u16string bound_in_gap(const std::u16string& below, const std::u16string& above,
                            const reading_weights& known) {
  const auto first = std::upper_bound(known.readings.begin(), known.readings.end(), below);
  const auto last = std::lower_bound(first, known.readings.end(), above);
  const auto offset = [&](auto at) { return static_cast<std::size_t>(at - known.readings.begin()); };
  long total = 0;
  for (auto at = first; at != last; ++at) total += known.weights[offset(at)];
  long lower = 0;
  auto at = first;
  for (; at != last && 2 * (lower + known.weights[offset(at)]) <= total; ++at)
    lower += known.weights[offset(at)];
  if (at == first) return bound_between(below, above);
  // The readings from `at` on go to the upper segment: the shortest bound that keeps the one
  // before `at` below it.
  const std::u16string& split = at == last ? above : *at;
  return bound_between(*(at - 1), split);
}

// The search of infer_rows: a Viterbi pass over the groups of equal pinyin, the states being the
// candidate (table, main number) pairs that some record supports. A state's cost after a group is
// that of the best way to cut the groups so far into segments ending with that state's segment.
class row_search {
 public:
  row_search(std::vector<observation>& observations, const tie_costs& ties, std::int32_t above,
             std::int32_t below)
      : m_observations(observations),
        m_ties(ties),
        m_choices(subdivision_choices()),
        m_above(above),
        m_below(below) {
    group_observations();
    collect_candidates();
  }

  std::vector<learned_row> rows(const reading_weights& known) {
    if (m_candidates.empty()) return {};
    order_candidates();
    place_bounds(known);
    const std::size_t count = m_candidates.size();
    m_cost.assign(count, unreachable);
    m_next.assign(count, 0);
    m_back.assign(m_groups * count, continued);
    m_support.assign(count, 0);
    for (std::size_t k = 0; k < m_groups; ++k) step(k);
    return trace_back();
  }

 private:
  // Main numbers stay above `above` and their sub-numbers below `below`.
  bool admissible(std::size_t table, std::int32_t main) const {
    return main > m_above && main >= 0 && main + m_choices[table].largest < m_below;
  }
  std::size_t table_of(std::size_t c) const { return static_cast<std::size_t>(m_candidates[c] >> 20); }
  std::int32_t main_of(std::size_t c) const { return static_cast<std::int32_t>(m_candidates[c] & 0xFFFFF); }
  std::int32_t end_of(std::size_t c) const { return main_of(c) + m_choices[table_of(c)].largest; }
  // Of tables that explain the records as well, the one with the lowest tie cost wins.
  std::int64_t start_cost(std::size_t c) const { return segment_cost + m_ties[table_of(c)]; }

  void group_observations() {
    std::sort(m_observations.begin(), m_observations.end(),
              [](const observation& a, const observation& b) { return a.pinyin < b.pinyin; });
    for (std::size_t i = 0; i < m_observations.size(); ++i)
      if (i == 0 || m_observations[i].pinyin != m_observations[i - 1].pinyin) m_group_start.push_back(i);
    m_groups = m_group_start.size();
    m_group_start.push_back(m_observations.size());
  }

  void collect_candidates() {
    for (const auto& seen : m_observations)
      for (std::size_t t = 0; t < table_choice_count; ++t) {
        const std::int32_t main = seen.value - seen.subs[t];
        if (admissible(t, main)) m_candidates.push_back(candidate_key(t, main));
      }
    std::sort(m_candidates.begin(), m_candidates.end());
    // A candidate that one record alone supports never opens a segment (it would cost more than the
    // record it explains); in a large entry such candidates, mostly wrong numbers, are left out, so
    // that the pass stays within its states however many mistakes an entry holds.
    if (m_observations.size() >= rich_entry_records) {
      std::size_t kept = 0;
      for (std::size_t i = 0; i < m_candidates.size();) {
        std::size_t same = i;
        while (same < m_candidates.size() && m_candidates[same] == m_candidates[i]) ++same;
        if (same - i >= 2) m_candidates[kept++] = m_candidates[i];
        i = same;
      }
      m_candidates.resize(kept);
    } else {
      m_candidates.erase(std::unique(m_candidates.begin(), m_candidates.end()), m_candidates.end());
    }
  }

  void order_candidates() {
    m_by_main.resize(m_candidates.size());
    m_by_end.resize(m_candidates.size());
    std::iota(m_by_main.begin(), m_by_main.end(), 0);
    std::iota(m_by_end.begin(), m_by_end.end(), 0);
    std::sort(m_by_main.begin(), m_by_main.end(),
              [&](std::size_t a, std::size_t b) { return main_of(a) < main_of(b); });
    std::sort(m_by_end.begin(), m_by_end.end(),
              [&](std::size_t a, std::size_t b) { return end_of(a) < end_of(b); });
  }

  // Where a new segment may start: not at the first group, and only where a bound above A exists.
  void place_bounds(const reading_weights& known) {
    m_bounds.assign(m_groups, {});
    for (std::size_t k = 1; k < m_groups; ++k) {
      const std::u16string& before = m_observations[m_group_start[k - 1]].pinyin;
      m_bounds[k] = bound_in_gap(std::max(before, std::u16string(u"A")),
                                 m_observations[m_group_start[k]].pinyin, known);
    }
  }

  std::size_t index_of(std::int64_t key) const {
    return static_cast<std::size_t>(std::lower_bound(m_candidates.begin(), m_candidates.end(), key) -
                                    m_candidates.begin());
  }

  // How many records of group k each candidate explains (m_support), and which explain any.
  void count_support(std::size_t k) {
    m_touched.clear();
    for (std::size_t i = m_group_start[k]; i < m_group_start[k + 1]; ++i)
      for (std::size_t t = 0; t < table_choice_count; ++t) {
        const std::int32_t main = m_observations[i].value - m_observations[i].subs[t];
        if (!admissible(t, main)) continue;
        const std::int64_t key = candidate_key(t, main);
        const std::size_t c = index_of(key);
        if (c == m_candidates.size() || m_candidates[c] != key) continue;
        if (m_support[c]++ == 0) m_touched.push_back(c);
      }
  }

  // Group k opens a new segment: its main number must pass the previous one's largest sub-number.
  void open_segments(std::size_t k) {
    const std::size_t count = m_candidates.size();
    std::int64_t best = unreachable;
    std::int32_t best_from = continued;
    std::size_t e = 0;
    for (const std::size_t c : m_by_main) {
      while (e < count && end_of(m_by_end[e]) < main_of(c)) {
        if (m_cost[m_by_end[e]] < best) {
          best = m_cost[m_by_end[e]];
          best_from = static_cast<std::int32_t>(m_by_end[e]);
        }
        ++e;
      }
      if (best < unreachable && best + start_cost(c) < m_next[c]) {
        m_next[c] = best + start_cost(c);
        m_back[k * count + c] = best_from;
      }
    }
  }

  void step(std::size_t k) {
    count_support(k);
    const std::size_t count = m_candidates.size();
    const std::int64_t group_size = static_cast<std::int64_t>(m_group_start[k + 1] - m_group_start[k]);
    if (k == 0) {
      for (std::size_t c = 0; c < count; ++c) m_next[c] = start_cost(c) + group_size * miss_cost;
    } else {
      m_next = m_cost;
      if (!m_bounds[k].empty()) open_segments(k);
      for (std::size_t c = 0; c < count; ++c)
        if (m_next[c] < unreachable) m_next[c] += group_size * miss_cost;
    }
    for (const std::size_t c : m_touched) {
      if (m_next[c] < unreachable) m_next[c] -= m_support[c] * miss_cost;
      m_support[c] = 0;
    }
    std::swap(m_cost, m_next);
  }

  std::vector<learned_row> trace_back() const {
    const std::size_t count = m_candidates.size();
    std::size_t state =
        static_cast<std::size_t>(std::min_element(m_cost.begin(), m_cost.end()) - m_cost.begin());
    std::vector<learned_row> rows;
    for (std::size_t k = m_groups; k-- > 0;) {
      const std::int32_t from = m_back[k * count + state];
      if (k == 0 || from != continued) {
        rows.push_back(
            {k == 0 ? std::u16string(u"A") : m_bounds[k], main_of(state), m_choices[table_of(state)].table});
        if (k > 0) state = static_cast<std::size_t>(from);
      }
    }
    std::reverse(rows.begin(), rows.end());
    return rows;
  }

  std::vector<observation>& m_observations;
  const tie_costs& m_ties;
  const table_choices& m_choices;
  std::int32_t m_above, m_below;
  std::vector<std::size_t> m_group_start;  // each group's first observation, then their count
  std::size_t m_groups = 0;
  std::vector<std::int64_t> m_candidates;  // candidate_key, ascending
  std::vector<std::size_t> m_by_main, m_by_end;
  std::vector<std::u16string> m_bounds;  // per group, the bound it opens a segment at ("": none)
  std::vector<std::int64_t> m_cost, m_next;
  std::vector<std::int32_t> m_back;  // per group and candidate, the state before its segment
  std::vector<std::int32_t> m_support;
  std::vector<std::size_t> m_touched;
};

}  // namespace

const table_choices& subdivision_choices() {
  static const table_choices choices = [] {
    table_choices made{};  // the first: no sub-division table
    const std::vector<subdivision_range> ranges = subdivision_ranges();
    std::copy(ranges.begin(), ranges.end(), made.begin() + 1);
    return made;
  }();
  return choices;
}

std::size_t choice_of(std::int32_t table) {
  const table_choices& choices = subdivision_choices();
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i].table == table) return i;
  return 0;
}

std::int32_t end_of(const std::vector<learned_row>& rows) {
  return rows.back().main_number + subdivision_choices()[choice_of(rows.back().table)].largest;
}

std::vector<learned_row> infer_rows(std::vector<observation>& observations, const tie_costs& ties,
                                    const reading_weights& known, std::int32_t above, std::int32_t below) {
  return row_search(observations, ties, above, below).rows(known);
}

}  // namespace zzh
