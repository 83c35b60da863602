// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Numbering the rows of a spreadsheet: the first row is the header, the name column and an optional
// pinyin column are chosen by header text or number, and the number goes into the number column
// (added at the end of the header when the sheet has none). Every other cell stays as it was.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/batch_report.h"
#include "engine/reading_hints.h"
#include "engine/session.h"
#include "records/commands/report_item.h"
#include "records/formats/sheet.h"

namespace zzh {

struct sheet_options {
  /// Header text or 1-based column number; empty: the first column headed 著者, 作者, 责任者,
  /// author or name.
  std::string column;
  /// Header text or number of a column of statements of responsibility (empty: none): a row whose
  /// name column gives no name is numbered by its statement's first author (heading_of_statement);
  /// without `column` it is the only source of names.
  std::string statement_column;
  std::string pinyin_column;  // empty: no pinyin
  std::string into = "著者号";
  bool overwrite = false;
  /// Threads that number names (0: one per core). The sheet is the same for every count.
  std::size_t jobs = 0;
};

/// Every row after the header is in exactly one of the last four.
struct sheet_counts {
  long rows = 0;
  long numbered = 0;
  long kept = 0;
  long without_name = 0;
  long without_number = 0;
  long defaulted = 0;
  long hint_unmatched = 0;
};

struct sheet_run {
  sheet_counts counts;
  /// A column named on the command line is not in the header (or the sheet has no header); error
  /// says which. Nothing was changed.
  bool failed = false;
  std::string error;
};

/// Numbers the rows of table in place, on options.jobs workers over numbering's tables. Each row
/// copied unchanged (no name, no number) or with a hint naming no reading is an item on `report`
/// ("row 3", what became of it); names go through names; both in row order, whatever the count of
/// workers.
sheet_run number_sheet(sheet& table, const sheet_options& options, session& numbering,
                       const reading_hints* hints, const report_sink& report, batch_report& names,
                       const std::function<void(std::size_t, std::size_t)>& progress = {});

/// The name column of `header` as options.column names it (empty: the first headed 著者, 作者,
/// 责任者, author or name); std::nullopt with `error` set when there is none.
std::optional<std::size_t> sheet_name_column(const sheet_row& header, const sheet_options& options,
                                             std::string& error);

/// "5 rows read, 3 numbered, 1 kept, 1 without name, 0 without number", then the defaulted readings
/// and hints naming no reading when there were such.
std::string sheet_summary(const sheet_counts& counts);

}  // namespace zzh
