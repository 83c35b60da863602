// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/catalogue_number.h"

#include "engine/check_author_table.h"
#include "engine/number_for_split.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::u16string catalogue_number::text() const {
  // In steps: GCC 12 at -O3 sees an overlap in the one expression (-Wrestrict) that it cannot have.
  std::u16string text(1, letter);
  text += number_text(value);
  text += rare;
  return text;
}

std::optional<catalogue_number> parse_catalogue_number(std::string_view value) {
  std::size_t at = 0;
  while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
  if (at >= value.size()) return std::nullopt;
  char letter = value[at];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  ++at;
  const std::size_t digits = at;
  std::int64_t number = 0;
  while (at < value.size() && is_digit(value[at]) && at - digits < 6)
    number = number * 10 + (value[at++] - '0');
  // The largest main number with the largest sub-number of any sub-division table.
  if (at == digits || number > largest_number + 9) return std::nullopt;
  // A longer run of digits, or a letter straight after them, is no author number.
  if (at < value.size() && (is_digit(value[at]) || is_letter(value[at]))) return std::nullopt;
  catalogue_number parsed{static_cast<char16_t>(letter), static_cast<std::int32_t>(number), {}};
  // A rare surname's mark: ".9" and one digit, not followed by another digit.
  if (value.substr(at, 2) == ".9" && at + 2 < value.size() && value[at + 2] >= '1' && value[at + 2] <= '9' &&
      (at + 3 >= value.size() || !is_digit(value[at + 3])))
    parsed.rare = utf8_to_u16(std::string(value.substr(at, 3)));
  return parsed;
}

}  // namespace zzh
