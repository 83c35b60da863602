// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The inference of table learning: from what the records of one entry reading show (each given
// name's pinyin and the number the catalogue gives it), the rows that explain them with the fewest
// exceptions: segments, a main number and a sub-division table for each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/check_author_table.h"
#include "engine/subdivision_number.h"

namespace zzh {

/// The sub-division tables a learned row may name: 0 (none) first, then the engine's
/// (subdivision_ranges), each with the largest sub-number it adds.
inline constexpr std::size_t table_choice_count = subdivision_table_count + 1;
using table_choices = std::array<subdivision_range, table_choice_count>;
const table_choices& subdivision_choices();

/// The index of `table` in subdivision_choices(); 0 (none) for a table the engine does not know.
std::size_t choice_of(std::int32_t table);

/// What one record shows about its entry reading: the given name's cleaned pinyin ("" for none),
/// the sub-number each of subdivision_choices() would add, and the number the catalogue gives.
struct observation {
  std::u16string pinyin;
  std::array<std::int16_t, table_choice_count> subs{};
  std::int32_t value = 0;
};

/// One row of a learned table: the segment's bound, its main number and sub-division table.
struct learned_row {
  std::u16string segment;
  std::int32_t main_number = 0;
  std::int32_t table = 0;
};

/// The last number that `rows` (at least one) take: the last row's main number with its largest
/// sub-number.
std::int32_t end_of(const std::vector<learned_row>& rows);

/// The given-name readings a catalogue can hold (the dictionary's, cleaned), each weighed by how
/// often the catalogue's given names begin with it (plus one), in ascending order.
struct reading_weights {
  std::vector<std::u16string> readings;
  std::vector<long> weights;
};

/// Per index of subdivision_choices(), what a table costs among tables that explain the records as
/// well: the lowest wins.
using tie_costs = std::array<int, table_choice_count>;

/// The rows that explain `observations` with the fewest exceptions: the observations sorted by
/// pinyin (they are left so) are cut into runs of equal-pinyin groups, each run one segment with
/// one main number and one sub-division table; main numbers rise from segment to segment with room
/// for their sub-numbers, stay above `above`, and their sub-numbers below `below`. Where the
/// records show no bound between two segments, `known` places it. No rows when no main number fits.
std::vector<learned_row> infer_rows(std::vector<observation>& observations, const tie_costs& ties,
                                    const reading_weights& known, std::int32_t above = -1,
                                    std::int32_t below = largest_number + 1);

}  // namespace zzh
