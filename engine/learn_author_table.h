// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Learning a library's own author number table from its catalogue: each record's name is split
// into its table entry and given name as the engine splits it, the number's letter picks the
// entry's reading, and for every entry reading with enough records the rows that explain them with
// the fewest exceptions are inferred (segments, main numbers, sub-division tables) by dynamic
// programming over the observations sorted by the given name's pinyin. Entries without enough
// records keep the open table's rows, renumbered so that the table stays valid. The result is the
// human form that `zzh table build` reads; measure_agreement.h measures how far the learned table
// agrees with the catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/reference_table.h"

namespace zzh {

/// An entry reading with this many records or more is a rich one: its records show its own
/// segments and sub-division tables, so it is learned first, candidates that one record alone
/// supports are left out of it, and the figures count it apart.
inline constexpr std::size_t rich_entry_records = 20;

/// One record of a catalogue: where it is, its name and its number as the catalogue holds them.
struct catalogue_record {
  std::size_t position = 0;    // 1 for the first record (or sheet row after the header)
  std::string control_number;  // 001, or ""
  std::string name;            // UTF-8
  std::string number;          // UTF-8, e.g. "Z156:2"
};

struct learning_options {
  /// Entries with fewer records than this keep the open table's rows. One record already settles
  /// the main number of its segment, which the open table's rows, renumbered to fit between the
  /// learned entries, would only guess.
  std::size_t min_records = 1;
  /// Percent of the records (chosen by position, the same every run) kept out of the learning and
  /// numbered with the learned table afterwards; 0 for none.
  double holdout_percent = 0;
};

/// One entry reading of the learned table, as the report shows it.
struct learned_entry {
  std::u16string words;    // the entry and the forms sharing its numbers, "张" or "爱 愛"
  std::u16string reading;  // "zhang1"
  long records = 0;        // records learned from under this reading
  long agreeing = 0;       // of them, numbered by the learned table as the catalogue numbers them
  std::u16string rows;     // "A 156/10; LI 170/5" (segment, main number / sub-division table)
  std::string note;        // "learned", or why the open table's rows were kept or changed
};

/// A record whose number the learned table does not give.
struct disagreement {
  catalogue_record record;
  std::u16string learned;  // the learned table's number, empty for none
  std::u16string entry;    // the entry its name was split to
};

struct learning_result {
  std::u16string table;  // the human form, header first
  long records = 0;
  long without_number = 0;     // no author number in the value (sequence numbers, empty, garbled)
  long without_name = 0;       // no Chinese character in the name
  long without_entry = 0;      // no entry of the table begins the name (a rare surname)
  long unmatched_letter = 0;   // the number's letter is that of none of the entry's readings
  long learned_from = 0, agreeing = 0;
  long held_out = 0, held_out_agreeing = 0;
  long held_out_large = 0, held_out_large_agreeing = 0;  // entries with 20 or more records
  long entries_learned = 0, entries_kept = 0, entries_dropped = 0;
  std::vector<learned_entry> entries;
  std::vector<disagreement> disagreements;  // records learned from only, in catalogue order

  /// For measure_agreement, one per record: the index in entries of the entry reading its name was
  /// split to (-1: none), and its number as the engine writes it (empty: none).
  std::vector<std::int32_t> record_entries;
  std::vector<std::u16string> record_numbers;
};

/// Called with the records done and the total as the learning goes on.
using learning_progress = std::function<void(std::size_t, std::size_t)>;

/// Learns the table from `records`. `open_table` holds the open table's rows (all visible), whose
/// entries and readings decide the splits and which fill in what the records do not show;
/// `dictionary` gives the given names' readings. The table is not checked here: the caller checks
/// it with check_author_table before writing it; measure_agreement then numbers the records with it.
learning_result learn_author_table(const std::vector<catalogue_record>& records, const reference_table& open_table,
                                   const reference_table& dictionary, const learning_options& options,
                                   const learning_progress& progress = {});

/// Whether the record at `position` is held out under `percent`.
bool is_held_out(std::size_t position, double percent);

}  // namespace zzh
