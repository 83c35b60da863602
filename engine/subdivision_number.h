// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The four built-in sub-division tables (复分表 2, 3, 5 and 10): the sub-division number (复分号) for
// one letter of the given name's pinyin, by double name (first letter of the third character's
// pinyin) or single name (last letter of the given name's pinyin).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zzh {

/// One sub-division table as the table checker sees it: its number (a row's sub-division table) and
/// the largest sub-division number it gives, which the main number must leave room for.
struct subdivision_range {
  std::int16_t table = 0;
  std::int16_t largest = 0;
};

/// The sub-division number 0..9 of the first character of `letter` (upper-cased) in the sub-division
/// table `table_value` (2, 3, 5 or 10), its double-name column when `double_name`. 0 for any other
/// table number, an empty `letter`, or a first character that is no letter A..Z.
std::int16_t subdivision_number(std::int16_t table_value, bool double_name, const std::u16string& letter);

/// The four tables with the largest sub-division number each gives (its number of ranges less one),
/// in ascending order of table number: what a library's own table may name as a row's sub-division
/// table.
std::vector<subdivision_range> subdivision_ranges();

}  // namespace zzh
