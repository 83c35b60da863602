// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The four built-in sub-division tables (复分表 2, 3, 5 and 10): the sub-division number (复分号) for
// one letter of the given name's pinyin, by double name (first letter of the third character's
// pinyin) or single name (last letter of the given name's pinyin).
#pragma once

#include <cstddef>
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

/// How many sub-division tables the engine has: the size of subdivision_ranges().
inline constexpr std::size_t subdivision_table_count = 4;

/// The four tables with the largest sub-division number each gives (its number of ranges less one),
/// in ascending order of table number: what a library's own table may name as a row's sub-division
/// table.
std::vector<subdivision_range> subdivision_ranges();

/// Whether a given name of `given_name_length` characters is a double name (two or more), which
/// takes its sub-division number from a table's double-name column by its second character's
/// pinyin; a single name (one character) takes it from the single-name column by its own.
constexpr bool is_double_name(std::size_t given_name_length) { return given_name_length > 1; }

/// The letter that picks a given name's sub-division number, from `pinyin` (cleaned_pinyin): for a
/// double name the first letter of its second character's pinyin, for a single name the last
/// letter of its own. The empty text for an empty pinyin, and for a single name whose pinyin has
/// one letter (it then adds no sub-division number).
std::u16string subdivision_letter(bool double_name, const std::u16string& pinyin);

}  // namespace zzh
