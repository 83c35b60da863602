// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The Chinese characters of the rules.
#pragma once

namespace zzh {

/// A Chinese character as the rules count one: a code unit from U+4E00 to U+9FA5 (a surrogate is
/// none). Name preparation keeps only these, and a surname of an author number table may hold only
/// these.
constexpr bool is_chinese_character(char16_t c) { return c >= u'\u4E00' && c <= u'\u9FA5'; }

}  // namespace zzh
