// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/process_text_bound.h"

#include <algorithm>
#include <string>

#include "data/reference_table.h"
#include "engine/number_author_name.h"
#include "engine/number_for_split.h"
#include "engine/reading_hints.h"
#include "engine/reading_of.h"
#include "engine/table_loading.h"
#include "util/json_text.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

std::size_t json_size(std::string_view text) { return json_string_size(text); }
std::size_t json_size(std::u16string_view text) { return json_string_size(u16_to_utf8(text)); }

// A process line as the answer holds it: `fixed` code units of the engine's own text and `name` of
// the name's (three bytes each at most: Chinese characters, punctuation, quotes escaped), `cells`
// bytes of readings, segments and numbers as JSON writes them, and its line feed (\n).
constexpr std::size_t line_bytes(std::size_t fixed, std::size_t name, std::size_t cells) {
  return 3 * (fixed + name) + cells + 2;
}
// The engine's text in the lines of a split whose first part the table holds, besides one line for
// each segment: whether it is polyphonic (35 units), the first part (18), the second (36 when it is
// empty), the main number found (37), its sub-division table (39), the sub-division number (42) and
// the number (27); with the numbers in them (a letter and a few digits, the table value).
constexpr std::size_t split_line_bytes = line_bytes(35, 0, 0) + line_bytes(18, 0, 0) + line_bytes(36, 0, 0) +
                                         line_bytes(37, 0, 16) + line_bytes(39, 0, 32) +
                                         line_bytes(42, 0, 16) + line_bytes(27, 0, 16);
// A segment line (38 units): the given name's reading and the segment twice.
constexpr std::size_t segment_line_bytes = line_bytes(38, 0, 0);

}  // namespace

std::size_t process_text_bound(const prepared_name& prepared, const loaded_tables& tables) {
  const std::u16string& whole = prepared.prepared;
  const std::size_t n = whole.size();
  std::size_t bound = 0;
  // The annotations dropped, and the preparation line: the engine's text and the name's, three
  // bytes a code unit at most (a control character is shown as a space).
  if (!prepared.leading_annotation.empty() || !prepared.trailing_annotation.empty())
    bound += line_bytes(
        26, prepared.leading_annotation.size() + prepared.trailing_annotation.size() + prepared.name.size(),
        0);
  static const std::size_t preparation = json_size(u16_to_utf8(preparation_line_start));
  bound += preparation + line_bytes(2, n, 0);
  if (n == 0) return bound;
  // One line for each split: the whole name, then a first part and the rest, each with the name.
  bound += line_bytes(17, n, 0) + (n - 1) * line_bytes(25, 2 * n, 0);

  reference_table rows(tables.author_table().rows());
  const reference_table& dictionary = tables.dictionary();
  std::size_t longest_reading = 0;  // of a surname that the table holds
  std::size_t listed = 0;           // the readings of a polyphonic surname, as the answer lists them
  for (std::size_t k = 1; k <= n; ++k) {
    const std::u16string surname = whole.substr(0, k);
    rows.select(equals(author_column::word, surname));
    const auto count = static_cast<std::size_t>(rows.row_count());
    if (count == 0) {
      // A rare surname's one line, with its reading and the word that lends its number: written as
      // the search would write it.
      if (k == 1) {
        std::u16string line;
        number_for_split(surname, u"", line, rows, dictionary);
        bound += json_size(u16_to_utf8(line));
      }
      continue;
    }
    std::size_t reading = 0, segment = 0, readings = 0;
    for (long r = 1; r <= rows.row_count(); ++r) {
      const std::size_t one = json_size(rows.text_at(author_column::reading, r).value_or(u""));
      reading = std::max(reading, one);
      readings += one + 3;
      segment = std::max(segment, json_size(rows.text_at(author_column::segment, r).value_or(u"")));
    }
    longest_reading = std::max(longest_reading, reading);
    if (count > 1) listed = std::max(listed, readings);
    // The given name's first two readings, as the segment and the sub-division number take them.
    const std::u16string given = whole.substr(k);
    const auto whole_readings = whole_name_readings(surname, given, &tables.usual_readings());
    std::size_t given_reading = 0;
    for (std::size_t at = 0; at < 2 && at < given.size(); ++at)
      given_reading =
          std::max(given_reading, json_size(at < whole_readings.size()
                                                ? u16_to_utf8(whole_readings[at])
                                                : u16_to_utf8(reading_of(given.substr(at), dictionary))));
    // The split's own lines (polyphonic, the two parts, the main number found, its sub-division
    // table, the sub-division number, the number), then a line for each of the surname's segments.
    bound += split_line_bytes + 3 * (2 * k + given.size()) + reading + 2 * given_reading + 2 * segment +
             count * (segment_line_bytes + given_reading + 2 * segment);
  }
  return bound + longest_reading + listed;
}

}  // namespace zzh
