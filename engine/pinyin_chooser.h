// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The pronunciation chooser seam: how the engine asks the user for the reading of a polyphonic
// surname. The desktop program passes its modal dialog; a batch run passes nothing, which answers
// with the empty text (the engine then takes the table's first reading and says so).
#pragma once

#include <functional>
#include <string>

namespace zzh {

/// The record separator between the pieces of a reading list.
constexpr char16_t reading_separator = u'\u001E';

/// Takes the reading list (reading 1, RS, ..., reading n, RS, surname, RS) and returns the chosen
/// reading exactly as listed, or the empty text for no choice. An empty std::function means "no
/// choice" for every question.
using pinyin_chooser = std::function<std::u16string(const std::u16string& readings)>;

}  // namespace zzh
