// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The four built-in sub-division tables (复分表 2, 3, 5 and 10): the sub-division number (复分号) for
// one letter of the given name's pinyin, by double name (first letter of the third character's
// pinyin) or single name (last letter of the given name's pinyin).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/check_author_table.h"

namespace zzh {

/// The sub-division number 0..9 of the first character of ls_py (upper-cased) in table li_subno
/// (2, 3, 5 or 10), double-name column when lb_double. 0 for any other table number, an empty
/// ls_py, or a first character that is no letter A..Z.
std::int16_t guf_get_authornumber_sub(std::int16_t li_subno, bool lb_double, const std::u16string& ls_py);

/// The four tables with the largest sub-division number each gives (its number of ranges less one),
/// in ascending order of table number: what a library's own table may name in its l_ff column.
std::vector<subdivision_range> subdivision_ranges();

}  // namespace zzh
