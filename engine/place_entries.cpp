// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/place_entries.h"

#include <algorithm>

#include "util/text_utils.h"

namespace zzh {

namespace {

std::int32_t largest_sub(std::int32_t table) { return subdivision_choices()[choice_of(table)].largest; }

// The learned entry readings that keep their numbers: a heaviest chain (by records) of rising,
// non-overlapping spans.
std::vector<bool> heaviest_chain(const std::vector<entry_reading*>& letter) {
  std::vector<std::size_t> anchors;
  for (std::size_t i = 0; i < letter.size(); ++i)
    if (letter[i]->anchored) anchors.push_back(i);
  std::vector<long> weight(anchors.size());
  std::vector<long> from(anchors.size(), -1);
  for (std::size_t a = 0; a < anchors.size(); ++a) {
    const entry_reading& here = *letter[anchors[a]];
    weight[a] = static_cast<long>(here.observations.size());
    for (std::size_t b = 0; b < a; ++b) {
      const entry_reading& before = *letter[anchors[b]];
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
  return kept;
}

// The learned entry readings off the chain, learned again between the kept ones around them.
void relearn_overlapping(std::vector<entry_reading*>& letter, std::vector<bool>& kept,
                         const relearning& relearn) {
  std::int32_t above = -1;
  for (std::size_t i = 0; i < letter.size(); ++i) {
    entry_reading& u = *letter[i];
    if (kept[i]) {
      above = end_of(u.rows);
      continue;
    }
    if (!u.anchored) continue;
    std::size_t next = i + 1;
    while (next < letter.size() && !kept[next]) ++next;
    const std::int32_t below =
        next < letter.size() ? letter[next]->rows.front().main_number : largest_number + 1;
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
}

// A run of entry readings without learned rows, letter[first] to letter[end - 1], after the number
// `cursor` and before `limit`.
struct gap {
  std::size_t first = 0, end = 0;
  std::int64_t room = 0;  // the numbers free between cursor and limit
  bool bounded = false;   // a learned entry reading follows
};

// The open rows, spread evenly over the gap (packed after the last learned entry).
void spread_open_rows(std::vector<entry_reading*>& letter, const gap& run, std::int64_t needed,
                      std::size_t rows, std::int32_t& cursor, const entry_reading*& previous) {
  const std::int64_t spare = run.bounded ? (run.room - needed) / static_cast<std::int64_t>(rows + 1) : 0;
  for (std::size_t j = run.first; j < run.end; ++j) {
    entry_reading& u = *letter[j];
    for (const auto& row : u.open_rows) {
      const auto main = static_cast<std::int32_t>(cursor + 1 + spare);
      u.rows.push_back({row.segment, main, row.table});
      cursor = main + largest_sub(row.table);
    }
    previous = &u;
  }
}

// Too few numbers for the open rows: one row each while numbers last, then the numbers of the entry
// before of the same reading, else left out.
void squeeze_open_rows(std::vector<entry_reading*>& letter, const gap& run, std::int32_t limit,
                       std::int32_t& cursor, const entry_reading*& previous) {
  for (std::size_t j = run.first; j < run.end; ++j) {
    entry_reading& u = *letter[j];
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

// The entry readings without learned rows get numbers between the learned ones.
void fill_gaps(std::vector<entry_reading*>& letter) {
  std::int32_t cursor = 0;  // the last number taken
  const entry_reading* previous = nullptr;
  std::size_t i = 0;
  while (i < letter.size()) {
    if (letter[i]->anchored) {
      cursor = end_of(letter[i]->rows);
      previous = letter[i];
      ++i;
      continue;
    }
    gap run{i, i};
    while (run.end < letter.size() && !letter[run.end]->anchored) ++run.end;
    run.bounded = run.end < letter.size();
    const std::int32_t limit = run.bounded ? letter[run.end]->rows.front().main_number : largest_number + 1;
    run.room = static_cast<std::int64_t>(limit) - cursor - 1;
    std::int64_t needed = 0;
    std::size_t open_rows = 0;
    for (std::size_t j = run.first; j < run.end; ++j)
      for (const auto& row : letter[j]->open_rows) {
        needed += 1 + largest_sub(row.table);
        ++open_rows;
      }
    if (needed <= run.room)
      spread_open_rows(letter, run, needed, open_rows, cursor, previous);
    else
      squeeze_open_rows(letter, run, limit, cursor, previous);
    i = run.end;
  }
}

}  // namespace

void place_entries(std::vector<entry_reading*>& letter, const relearning& relearn) {
  std::vector<bool> kept = heaviest_chain(letter);
  relearn_overlapping(letter, kept, relearn);
  fill_gaps(letter);
}

}  // namespace zzh
