// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The placement of table learning: the entry readings of one letter put in table order, those
// learned from records where their numbers are and the others, with the open table's rows, in the
// numbers left between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/infer_rows.h"

namespace zzh {

/// One row of the open table, its main number decoded.
struct open_row {
  std::u16string word, reading, segment;
  std::int32_t main_number = 0;
  std::int32_t table = 0;
};

/// An entry reading and the forms that share its rows in the open table (张 zhang1, or 爱 and 愛
/// ai4), with what the records show of it and what goes into the learned table.
struct entry_reading {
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

/// Learns an entry reading's rows again from those of its records whose numbers fit above `above`
/// and below `below`; no rows when none do.
using relearning =
    std::function<std::vector<learned_row>(entry_reading&, std::int32_t above, std::int32_t below)>;

/// Places the entry readings of one letter, in table order: the learned ones where their numbers
/// are (the heaviest set of them whose numbers rise with the table's order), the others between
/// them with the open table's segments and sub-division tables when there is room, as one row when
/// there is less, sharing the numbers of the entry before them of the same reading when there is
/// none, else left out (dropped). A learned entry reading whose numbers overlap the kept ones is
/// learned again through `relearn`, and keeps the open table's rows when that gives none. Each
/// reading's note says which befell it.
void place_entries(std::vector<entry_reading*>& letter, const relearning& relearn);

}  // namespace zzh
