// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Author number determination for one split of a name: the surname's rows and reading (ordinary,
// polyphonic through the chooser, rare with "000" or ".91"), then the second phase that picks the
// segment, decodes the main number and adds the sub-division number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/reference_table.h"
#include "engine/pinyin_chooser.h"
#include "engine/reading_hints.h"

namespace zzh {

/// The author number for the split into `surname` and `given_name` (possibly empty), or the empty
/// text when this split gives none. Appends its process lines to `process`. Leaves `author_table`
/// selected by the last condition set. A polyphonic surname is put to the chooser as a
/// reading_question whose usual reading is the one `usual` sets for it (usual_reading_index); a
/// question that the chooser does not answer takes that reading, else the table's first. The
/// question and its answer are kept in `last` (when not null) whenever the readings were listed.
std::u16string number_for_split(const std::u16string& surname, const std::u16string& given_name,
                                std::u16string& process, reference_table& author_table,
                                const reference_table& dictionary, const question_chooser& chooser = {},
                                const reading_hints* usual = nullptr, answered_question* last = nullptr);

/// The second phase: `author_table` shows exactly the surname's `rows` (>= 1) rows, read as
/// `surname_reading`. Chooses the segment from the given name's reading, composes the number and
/// appends its lines; the empty text when no row carries the chosen segment. `given_readings`, when
/// not null, reads the given name's characters in order instead of the dictionary (a whole name
/// with a traditional reading).
std::u16string compose_number(const std::u16string& surname, const std::u16string& given_name,
                              std::u16string& process, reference_table& author_table,
                              const reference_table& dictionary, const std::u16string& surname_reading,
                              std::int32_t rows, const std::vector<std::u16string>* given_readings = nullptr);

/// The readings of the given name's characters that `usual` sets for the whole name surname +
/// given_name (whole_name_syllables), or an empty list when it sets none.
std::vector<std::u16string> whole_name_readings(const std::u16string& surname, const std::u16string& given_name,
                                                const reading_hints* usual);

/// The main number of visible row `row`: stored_number - subdivision_table - length(reading) -
/// code(first of reading) - code(second-to-last of reading), as a 16-bit integer. A one-character
/// reading has no second-to-last character: that term is 0. An empty reading contributes only its
/// length 0. A row outside the view gives 0.
std::int16_t decode_main_number(const reference_table& author_table, std::int32_t row);

/// The stored_number value that decode_main_number decodes to `main_number` (for table builders).
std::int32_t encode_main_number(std::int32_t main_number, std::int32_t subdivision_table,
                                const std::u16string& reading);

/// A number in at least three digits with leading zeros ("000" display format): 7 -> "007",
/// 1003 -> "1003", -5 -> "-005".
std::u16string number_text(std::int32_t value);

}  // namespace zzh
