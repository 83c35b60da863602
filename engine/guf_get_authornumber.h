// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Author number determination for one split of a name: the surname's rows and reading (ordinary,
// polyphonic through the chooser, rare with "000" or ".91"), then the second phase that picks the
// segment, decodes the main number and adds the sub-division number.
#pragma once

#include <cstdint>
#include <string>

#include "data/reference_table.h"
#include "engine/pinyin_chooser.h"

namespace zzh {

/// The author number for surname part ls_zzx and given-name part ls_zzm, or the empty text when this
/// split gives none. Appends its process lines to ls_msg. Leaves lds_zzhmk filtered by the last
/// condition set.
std::u16string guf_get_authornumber(const std::u16string& ls_zzx, const std::u16string& ls_zzm,
                                    bool lb_default, std::u16string& ls_msg, reference_table& lds_zzhmk,
                                    const reference_table& lds_pyk, const pinyin_chooser& chooser = {});

/// The second phase: lds_zzhmk is filtered to exactly the surname's ll_rows (>= 1) rows. Chooses the
/// segment from ls_zzm's pinyin, composes the number and appends its lines; the empty text when no
/// row carries the chosen segment.
std::u16string guf_compose_authornumber(const std::u16string& ls_zzx, const std::u16string& ls_zzm,
                                        bool lb_default, std::u16string& ls_msg, reference_table& lds_zzhmk,
                                        const reference_table& lds_pyk, const std::u16string& ls_surname_py,
                                        std::int32_t ll_rows);

/// The main number of visible row ll_row: l_no - l_ff - length(s_py) - code(first of s_py) -
/// code(second-to-last of s_py), as a 16-bit integer. A one-character s_py has no second-to-last
/// character: that term is 0. An empty s_py contributes only its length 0. A row outside the view gives 0.
std::int16_t guf_decode_mainno(const reference_table& lds_zzhmk, std::int32_t ll_row);

/// The l_no value that guf_decode_mainno decodes to li_mainno (for table builders).
std::int32_t encode_mainno(std::int32_t ll_mainno, std::int32_t ll_ff, const std::u16string& ls_py);

/// A number in at least three digits with leading zeros ("000" display format): 7 -> "007",
/// 1003 -> "1003", -5 -> "-005".
std::u16string number_text(std::int32_t ll_value);

}  // namespace zzh
