// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The reading (pinyin) of the first character of a word: six characters have a reading fixed here
// (奇 qi2, 宿 su4, 弹 dan4 or tan2 before 琴, 重 zhong4, 藏 cang2, 秘 mi4); every other character is
// looked up in the pronunciation dictionary.
#pragma once

#include <string>

#include "data/reference_table.h"

namespace zzh {

/// The lower-cased reading of the first character of `word` (after trimming spaces): the fixed
/// reading, else the reading of the first dictionary row whose character is that character. The
/// empty text for an empty or all-space word, an empty dictionary, or a character the dictionary
/// lacks.
std::u16string reading_of(const std::u16string& word, const reference_table& dictionary);

/// A reading as segments compare it: upper case, without its tone digit ("zhang1" -> "ZHANG"); the
/// empty text for an empty reading.
std::u16string cleaned_pinyin(const std::u16string& reading);

}  // namespace zzh
