// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The checker of an author number table in its human form (a header line, then one row per
// segment: surname, reading, segment, main number in plain decimal, sub-division table), so that
// only a table the rules can number with is packed into a container: a library's own table
// (`zzh table build`, the page) and the shipped one (zzh-pack, at build time) alike.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zzh {

/// The header line of the human form, as export writes it.
inline constexpr std::u16string_view author_table_header = u"surname\treading\tsegment\tnumber\tsubtable";

/// The largest number a row's main number with its sub-numbers may reach: the rules add them in
/// 16-bit arithmetic.
inline constexpr std::int32_t largest_number = 32767;

/// How many of its problems and warnings the checker writes, in file order.
inline constexpr long shown_check_lines = 100;

/// Whether `word` may be a table's surname: one character or more, each in U+4E00..U+9FA5.
bool is_table_surname(std::u16string_view word);

/// Whether `reading` may be a table's reading: pinyin as the dictionary spells it, syllables of
/// lower-case letters, each with an optional tone digit 1-4 after it ("zhang1", "ou1yang2", "de");
/// false for the empty text.
bool is_table_reading(std::u16string_view reading);

/// Whether `segment` may be a table's segment: one upper-case letter A-Z or more.
bool is_table_segment(std::u16string_view segment);

/// One checked row.
struct author_table_row {
  std::u16string word, reading, segment;
  std::int32_t main_number = 0;
  std::int32_t subdivision_table = 0;
  long line = 0;  // its line in the source
};

/// What the check found.
struct checked_author_table {
  std::vector<author_table_row> rows;  // every row, in order, when problems is 0
  long problems = 0;
  long warnings = 0;
  long surnames = 0;  // distinct surnames among the rows
};

/// Checks `text`, the human form read from `source` (its name in messages). Every problem goes to
/// err as "source:line: reason" (a missing header, a wrong column count, a character outside
/// U+4E00..U+9FA5, a reading that is no lower-case pinyin, a segment that is not upper case or does
/// not ascend from A, a sub-division table that is neither 0 nor one of the engine's
/// (subdivision_ranges), a main number that overlaps the previous
/// row's or passes 32767 with its sub-numbers, rows out of reading order, no rows at all). A row
/// that repeats an earlier row's reading, segment, main number and table (a traditional form that
/// shares its simplified form's numbers) is no overlap. A
/// reading with another number of syllables than its surname has characters is a warning,
/// "source:line: warning: ...". Blank lines are skipped; CR LF and a byte order mark are accepted.
/// At most shown_check_lines problems and warnings go to err, then one line that counts the others
/// (a damaged or random file can have a problem on each of its lines).
checked_author_table check_author_table(std::u16string_view text, const std::string& source,
                                        std::ostream& err);

/// The syllables of a pinyin reading: a tone digit ends one, and each run of vowels (a, e, i, o,
/// u, v) is one; a reading without a vowel ("ng2") is one syllable, an empty one none.
int pinyin_syllables(std::u16string_view reading);

}  // namespace zzh
