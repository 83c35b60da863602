// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/key_index.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "data/table_rows.h"

namespace zzh {

namespace {

constexpr std::uint32_t no_position = 0xFFFFFFFF;

// FNV-1a over the code units: short texts (a character, a reading, a segment) spread well.
std::size_t text_hash(std::u16string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char16_t c : text) hash = (hash ^ c) * 0x100000001B3u;
  return static_cast<std::size_t>(hash ^ (hash >> 29));
}

// The first four code units as one number of the same order (a shorter text padded with zeros,
// which ties it with a longer one that goes on with zeros: such ties are settled in full).
std::uint64_t text_prefix(std::u16string_view text) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 4; ++i) prefix = (prefix << 16) | (i < text.size() ? text[i] : 0);
  return prefix;
}

}  // namespace

void key_index::check_order(const table_rows& rows, int column) {
  const std::size_t row_count = rows.row_count();
  m_sorted = true;
  std::u16string_view before = row_count > 0 ? rows.text_cell(0, column) : std::u16string_view();
  for (std::size_t r = 1; r < row_count; ++r) {
    const std::u16string_view text = rows.text_cell(r, column);
    // before <= text in code-unit order (text_less), compared in place: neighbours mostly part
    // within their first few units.
    const std::size_t common = std::min(before.size(), text.size());
    std::size_t i = 0;
    while (i < common && before[i] == text[i]) ++i;
    if (i < common ? text[i] < before[i] : text.size() < before.size()) {
      m_sorted = false;
      break;
    }
    before = text;
  }
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_slots.clear();
  m_slots.shrink_to_fit();
}

void key_index::build_order(const table_rows& rows, int column) {
  if (m_sorted) return;
  const std::size_t row_count = rows.row_count();
  const auto text_of = [&](std::size_t r) { return rows.text_cell(r, column); };

  // The rows are grouped by text through a scratch hash, the groups put in the order of their texts,
  // and the rows laid out group by group, each group in file order; a hash of the distinct texts then
  // finds a group's first position in one probe.
  std::vector<std::uint32_t> firsts;
  {
    std::vector<std::uint32_t> group(row_count);  // the group of each row
    std::vector<std::uint32_t> sample;            // the first row of each group
    {
      const std::size_t mask = std::bit_ceil(row_count + row_count / 2) - 1;
      std::vector<std::uint32_t> scratch(mask + 1, no_position);
      for (std::size_t r = 0; r < row_count; ++r) {
        const std::u16string_view text = text_of(r);
        std::size_t slot = text_hash(text) & mask;
        while (scratch[slot] != no_position && text_of(sample[scratch[slot]]) != text)
          slot = (slot + 1) & mask;
        if (scratch[slot] == no_position) {
          scratch[slot] = static_cast<std::uint32_t>(sample.size());
          sample.push_back(static_cast<std::uint32_t>(r));
        }
        group[r] = scratch[slot];
      }
    }
    // Sorting by the first four code units first spares most full comparisons of texts.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ranked(sample.size());
    for (std::size_t g = 0; g < ranked.size(); ++g)
      ranked[g] = {text_prefix(text_of(sample[g])), static_cast<std::uint32_t>(g)};
    std::sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return text_less(text_of(sample[a.second]), text_of(sample[b.second]));
    });
    std::vector<std::uint32_t> size(sample.size(), 0);
    for (std::size_t r = 0; r < row_count; ++r) ++size[group[r]];
    firsts.resize(sample.size());
    std::uint32_t position = 0;
    for (const auto& [prefix, g] : ranked) {
      firsts[g] = position;
      position += size[g];
    }
    std::vector<std::uint32_t> next(firsts);
    m_rows.resize(row_count);
    for (std::size_t r = 0; r < row_count; ++r) m_rows[next[group[r]]++] = static_cast<std::uint32_t>(r);
  }
  if (firsts.empty()) return;
  const std::size_t mask = std::bit_ceil(firsts.size() + firsts.size() / 3 + 1) - 1;
  m_slots.assign(mask + 1, no_position);
  for (const std::uint32_t first : firsts) {
    std::size_t slot = text_hash(text_of(row_at(first))) & mask;
    while (m_slots[slot] != no_position) slot = (slot + 1) & mask;
    m_slots[slot] = first;
  }
}

key_range key_index::equal_range(const table_rows& rows, int column, std::u16string_view value) const {
  key_range range;
  range.m_column = column;
  range.m_equal = true;
  const std::size_t row_count = rows.row_count();
  if (m_sorted) {
    range.m_end = first_position(0, row_count,
                                 [&](std::size_t r) { return text_less(value, rows.text_cell(r, column)); });
    range.m_begin = first_position(
        0, range.m_end, [&](std::size_t r) { return !text_less(rows.text_cell(r, column), value); });
    return range;
  }
  if (m_slots.empty()) return range;
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t slot = text_hash(value) & mask; m_slots[slot] != no_position; slot = (slot + 1) & mask) {
    const std::uint32_t first = m_slots[slot];
    if (rows.text_cell(row_at(first), column) != value) continue;
    // The end of the group: gallop ahead, then bisect, as most groups are short.
    const auto past = [&](std::size_t p) { return rows.text_cell(row_at(p), column) != value; };
    std::size_t low = first + 1, step = 1;
    while (low + step <= row_count && !past(low + step - 1)) {
      low += step;
      step *= 2;
    }
    range.m_begin = first;
    range.m_end = first_position(low, std::min(low + step, row_count), past);
    return range;
  }
  return range;
}

key_range key_index::at_most_range(const table_rows& rows, int column, std::u16string_view value) const {
  key_range range;
  range.m_column = column;
  range.m_end = first_position(0, rows.row_count(), [&](std::size_t p) {
    return text_less(value, rows.text_cell(row_at(p), column));
  });
  return range;
}

}  // namespace zzh
