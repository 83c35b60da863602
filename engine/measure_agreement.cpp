// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/measure_agreement.h"

#include "engine/number_author_name.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// Counts a held-out record's agreement, overall and, for an entry reading with many records, among
// the large ones.
void count_held_out(learning_result& result, std::int32_t entry, bool agrees) {
  ++result.held_out;
  result.held_out_agreeing += agrees;
  // An entry counts as large by the records it was learned from, not by its held-out ones. Entry
  // -1 (no entry reading) adds to the overall counts only.
  if (entry >= 0 && result.entries[static_cast<std::size_t>(entry)].records >= static_cast<long>(rich_entry_records)) {
    ++result.held_out_large;
    result.held_out_large_agreeing += agrees;
  }
}

// Resets just the figures counted below, so measuring the same result again does not add to the
// earlier counts; what the learning itself filled in stays.
void clear_agreement(learning_result& result) {
  for (auto& entry : result.entries) entry.agreeing = 0;
  result.learned_from = result.agreeing = result.held_out = result.held_out_agreeing = 0;
  result.held_out_large = result.held_out_large_agreeing = 0;
  result.disagreements.clear();
}

}  // namespace

void measure_agreement(const std::vector<catalogue_record>& records, const reference_table& learned_table,
                       const reference_table& dictionary, const learning_options& options,
                       learning_result& result, const learning_progress& progress,
                       const reading_hints* usual) {
  // Numbering takes the table by non-const reference, so it works on a copy.
  reference_table table = learned_table;
  std::u16string process;
  clear_agreement(result);
  for (std::size_t r = 0; r < records.size(); ++r) {
    if (progress && r % 4096 == 0) progress(r, records.size());
    // record_numbers and record_entries are read by index, so `records` must be the list learned
    // from, in the same order.
    const std::u16string& expected = result.record_numbers[r];
    if (expected.empty()) continue;
    const std::u16string learned =
        number_author_name(utf8_to_u16(records[r].name), process, table, dictionary, {}, usual);
    // `expected` is not empty here, so a name the table gives no number counts as a disagreement.
    const bool agrees = learned == expected;
    const std::int32_t entry = result.record_entries[r];
    // Held-out records leave the loop here, so they never reach the entries' agreeing counts or
    // the disagreements.
    if (is_held_out(records[r].position, options.holdout_percent)) {
      count_held_out(result, entry, agrees);
      continue;
    }
    ++result.learned_from;
    result.agreeing += agrees;
    if (entry >= 0) result.entries[static_cast<std::size_t>(entry)].agreeing += agrees;
    if (!agrees)
      result.disagreements.push_back(
          {records[r], learned, entry >= 0 ? result.entries[static_cast<std::size_t>(entry)].words : u""});
  }
  // For 5000 records the loop reports 0 and 4096; this call reports 5000.
  if (progress) progress(records.size(), records.size());
}

}  // namespace zzh
