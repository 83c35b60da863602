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
std::size_t text_hash(std::u16string_view as_text) {
  std::uint64_t ll_hash = 0xCBF29CE484222325u;
  for (const char16_t c : as_text) ll_hash = (ll_hash ^ c) * 0x100000001B3u;
  return static_cast<std::size_t>(ll_hash ^ (ll_hash >> 29));
}

// The first four code units as one number of the same order (a shorter text padded with zeros,
// which ties it with a longer one that goes on with zeros: such ties are settled in full).
std::uint64_t text_prefix(std::u16string_view as_text) {
  std::uint64_t ll_prefix = 0;
  for (std::size_t i = 0; i < 4; ++i) ll_prefix = (ll_prefix << 16) | (i < as_text.size() ? as_text[i] : 0);
  return ll_prefix;
}

}  // namespace

void key_index::build(const table_rows& rows, int column) {
  const std::size_t li_rows = rows.row_count();
  const auto lf_text = [&](std::size_t r) { return rows.text_cell(r, column); };
  m_sorted = true;
  for (std::size_t r = 1; r < li_rows && m_sorted; ++r) {
    const std::u16string_view ls_text = lf_text(r), ls_before = lf_text(r - 1);
    // Most neighbours differ in their first code unit already.
    m_sorted = !ls_text.empty() && !ls_before.empty() && ls_text[0] != ls_before[0]
                   ? ls_before[0] < ls_text[0]
                   : !text_less(ls_text, ls_before);
  }
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_slots.clear();
  if (m_sorted) return;

  // The rows are grouped by text through a scratch hash, the groups put in the order of their texts,
  // and the rows laid out group by group, each group in file order; a hash of the distinct texts then
  // finds a group's first position in one probe.
  std::vector<std::uint32_t> ll_firsts;
  {
    std::vector<std::uint32_t> ll_group(li_rows);  // the group of each row
    std::vector<std::uint32_t> ll_sample;          // the first row of each group
    {
      const std::size_t li_mask = std::bit_ceil(li_rows + li_rows / 2) - 1;
      std::vector<std::uint32_t> ll_scratch(li_mask + 1, no_position);
      for (std::size_t r = 0; r < li_rows; ++r) {
        const std::u16string_view ls_text = lf_text(r);
        std::size_t li_slot = text_hash(ls_text) & li_mask;
        while (ll_scratch[li_slot] != no_position && lf_text(ll_sample[ll_scratch[li_slot]]) != ls_text)
          li_slot = (li_slot + 1) & li_mask;
        if (ll_scratch[li_slot] == no_position) {
          ll_scratch[li_slot] = static_cast<std::uint32_t>(ll_sample.size());
          ll_sample.push_back(static_cast<std::uint32_t>(r));
        }
        ll_group[r] = ll_scratch[li_slot];
      }
    }
    // Sorting by the first four code units first spares most full comparisons of texts.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> ll_ranked(ll_sample.size());
    for (std::size_t g = 0; g < ll_ranked.size(); ++g)
      ll_ranked[g] = {text_prefix(lf_text(ll_sample[g])), static_cast<std::uint32_t>(g)};
    std::sort(ll_ranked.begin(), ll_ranked.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return text_less(lf_text(ll_sample[a.second]), lf_text(ll_sample[b.second]));
    });
    std::vector<std::uint32_t> ll_size(ll_sample.size(), 0);
    for (std::size_t r = 0; r < li_rows; ++r) ++ll_size[ll_group[r]];
    ll_firsts.resize(ll_sample.size());
    std::uint32_t li_position = 0;
    for (const auto& [li_prefix, g] : ll_ranked) {
      ll_firsts[g] = li_position;
      li_position += ll_size[g];
    }
    std::vector<std::uint32_t> ll_next(ll_firsts);
    m_rows.resize(li_rows);
    for (std::size_t r = 0; r < li_rows; ++r) m_rows[ll_next[ll_group[r]]++] = static_cast<std::uint32_t>(r);
  }
  if (ll_firsts.empty()) return;
  const std::size_t li_mask = std::bit_ceil(ll_firsts.size() + ll_firsts.size() / 3 + 1) - 1;
  m_slots.assign(li_mask + 1, no_position);
  for (const std::uint32_t li_first : ll_firsts) {
    std::size_t li_slot = text_hash(lf_text(row_at(li_first))) & li_mask;
    while (m_slots[li_slot] != no_position) li_slot = (li_slot + 1) & li_mask;
    m_slots[li_slot] = li_first;
  }
}

key_range key_index::equal_range(const table_rows& rows, int column, std::u16string_view as_value) const {
  key_range lo_range;
  lo_range.m_column = column;
  lo_range.m_equal = true;
  const std::size_t li_rows = rows.row_count();
  if (m_sorted) {
    lo_range.m_end = first_position(
        0, li_rows, [&](std::size_t r) { return text_less(as_value, rows.text_cell(r, column)); });
    lo_range.m_begin = first_position(
        0, lo_range.m_end, [&](std::size_t r) { return !text_less(rows.text_cell(r, column), as_value); });
    return lo_range;
  }
  if (m_slots.empty()) return lo_range;
  const std::size_t li_mask = m_slots.size() - 1;
  for (std::size_t li_slot = text_hash(as_value) & li_mask; m_slots[li_slot] != no_position;
       li_slot = (li_slot + 1) & li_mask) {
    const std::uint32_t li_first = m_slots[li_slot];
    if (rows.text_cell(row_at(li_first), column) != as_value) continue;
    // The end of the group: gallop ahead, then bisect, as most groups are short.
    const auto lf_past = [&](std::size_t p) { return rows.text_cell(row_at(p), column) != as_value; };
    std::size_t li_low = li_first + 1, li_step = 1;
    while (li_low + li_step <= li_rows && !lf_past(li_low + li_step - 1)) {
      li_low += li_step;
      li_step *= 2;
    }
    lo_range.m_begin = li_first;
    lo_range.m_end = first_position(li_low, std::min(li_low + li_step, li_rows), lf_past);
    return lo_range;
  }
  return lo_range;
}

key_range key_index::at_most_range(const table_rows& rows, int column, std::u16string_view as_value) const {
  key_range lo_range;
  lo_range.m_column = column;
  lo_range.m_end = first_position(0, rows.row_count(), [&](std::size_t p) {
    return text_less(as_value, rows.text_cell(row_at(p), column));
  });
  return lo_range;
}

}  // namespace zzh
