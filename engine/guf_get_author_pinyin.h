// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The reading (pinyin) of the first character of a word: six characters have a reading fixed here
// (奇 qi2, 宿 su4, 弹 dan4 or tan2 before 琴, 重 zhong4, 藏 cang2, 秘 mi4); every other character is
// looked up in the pronunciation dictionary.
#pragma once

#include <string>

#include "data/reference_table.h"

namespace zzh {

/// The lower-cased reading of the first character of as_word (after trimming spaces): the fixed
/// reading, else c_spell of the first dictionary row whose c_word is that character. The empty text
/// for an empty or all-space word, an empty dictionary, or a character the dictionary lacks.
/// lb_dyz_default has no effect on the result.
std::u16string guf_get_author_pinyin(const std::u16string& as_word, bool lb_dyz_default,
                                     const reference_table& lds_word);

/// The same lookup without the flag.
std::u16string guf_get_author_pinyin(const std::u16string& as_word, const reference_table& lds_word);

}  // namespace zzh
