// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/subdivision_number.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "util/text_utils.h"

namespace zzh {

namespace {

// Each column lists the last letter of each range in order; the sub-division number is the range's
// position from 0. The ranges of a column are contiguous from A and end at Z.
struct sub_table {
  std::int16_t number;
  std::u16string_view double_ends;  // double names: first letter of the third character's pinyin
  std::u16string_view single_ends;  // single names: last letter of the given name's pinyin
};

constexpr std::array<sub_table, 4> sub_tables{{
    {2, u"PZ", u"MZ"},
    {3, u"JVZ", u"HMZ"},
    {5, u"GLRXZ", u"FHMNZ"},
    {10, u"EGJLPRVXYZ", u"DFHLMNQTUZ"},
}};
static_assert(sub_tables.size() == subdivision_table_count);

}  // namespace

std::int16_t subdivision_number(std::int16_t table_value, bool double_name, const std::u16string& letter) {
  const std::u16string upper = to_upper(letter.substr(0, 1));
  for (const auto& table : sub_tables) {
    if (table.number != table_value) continue;
    if (upper.empty() || upper[0] < u'A' || upper[0] > u'Z') return 0;
    const std::u16string_view ends = double_name ? table.double_ends : table.single_ends;
    for (std::size_t i = 0; i < ends.size(); ++i)
      if (upper[0] <= ends[i]) return static_cast<std::int16_t>(i);
    return 0;
  }
  return 0;
}

std::u16string subdivision_letter(bool double_name, const std::u16string& pinyin) {
  if (double_name) return pinyin.substr(0, 1);
  return pinyin.size() > 1 ? pinyin.substr(pinyin.size() - 1) : std::u16string();
}

std::vector<subdivision_range> subdivision_ranges() {
  std::vector<subdivision_range> ranges;
  for (const auto& table : sub_tables) {
    const std::size_t range_count = std::max(table.double_ends.size(), table.single_ends.size());
    ranges.push_back({table.number, static_cast<std::int16_t>(range_count - 1)});
  }
  return ranges;
}

}  // namespace zzh
