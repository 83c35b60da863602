// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/commands/sheet_numbering.h"

#include <algorithm>
#include <optional>

#include "engine/batch_runner.h"
#include "engine/name_preparation.h"
#include "records/commands/summary_text.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

std::string trimmed(const std::string& text) { return u16_to_utf8(trim_spaces(utf8_to_u16(text))); }

bool is_column_number(const std::string& column) {
  return !column.empty() && column.find_first_not_of("0123456789") == std::string::npos;
}

std::string column_error(const std::string& column) {
  if (is_column_number(column))
    return "column " + column + " is not a column of a sheet (1 to " + std::to_string(sheet_column_limit) +
           ")";
  return "no column is headed \"" + column + "\"";
}

// The name column, the statement column and the pinyin column of the header, as options name them;
// false with error set when one is not there. A statement column without --column is the only
// source of names.
bool find_name_columns(const sheet_row& header, const sheet_options& options,
                       std::optional<std::size_t>& name, std::optional<std::size_t>& statement,
                       std::optional<std::size_t>& pinyin, std::string& error) {
  if (!options.statement_column.empty() &&
      !(statement = find_sheet_column(header, options.statement_column))) {
    error = column_error(options.statement_column);
    return false;
  }
  if (options.column.empty() && statement) {
    // Only the statements.
  } else if (options.column.empty()) {
    if (!(name = usual_name_column(header))) {
      error = "no column is headed 著者, 作者, 责任者, author or name: name it with --column";
      return false;
    }
  } else if (!(name = find_sheet_column(header, options.column))) {
    error = column_error(options.column);
    return false;
  }
  if (!options.pinyin_column.empty() && !(pinyin = find_sheet_column(header, options.pinyin_column))) {
    error = column_error(options.pinyin_column);
    return false;
  }
  return true;
}

// Rows are counted from 1, the header being row 1, as a spreadsheet numbers them.
void say(const report_sink& report, std::size_t row, std::string what) {
  if (report) report({"row " + std::to_string(row + 1), std::move(what)});
}

// The columns a run reads its names from and writes its numbers into.
struct sheet_columns {
  std::optional<std::size_t> name, statement, pinyin;
  std::size_t into = 0;
};

// The number column of the header: the one options.into names, else a new one after the widest
// row, so that it never lands on a cell that a row longer than the header holds, under the header
// text given; false with error set when options.into is a column number the sheet lacks or no
// column is left.
bool find_number_column(sheet& table, const sheet_options& options, std::size_t& into, std::string& error) {
  sheet_row& header = table.rows.front();
  if (const std::optional<std::size_t> found = find_sheet_column(header, options.into)) {
    into = *found;
    return true;
  }
  if (is_column_number(options.into)) {
    error = column_error(options.into);
    return false;
  }
  std::size_t widest = 0;
  for (const auto& row : table.rows) widest = std::max(widest, row.width);
  if (widest >= sheet_column_limit) {
    error = "the sheet has no column left after its widest row for \"" + options.into + "\"";
    return false;
  }
  into = widest;
  sheet_cell& title = header.at(widest);
  title.what = sheet_cell::kind::text;
  title.text = options.into;
  title.changed = true;
  return true;
}

// The header's columns as options name them, the number column added when it is new; false with
// error set when the sheet has no header or a column is not there.
bool find_columns(sheet& table, const sheet_options& options, sheet_columns& columns, std::string& error) {
  if (table.rows.empty()) {
    error = "the sheet has no header row";
    return false;
  }
  // The header is row 1; a sheet whose first row holds nothing does not store it.
  if (table.rows.front().index != 0) table.rows.insert(table.rows.begin(), sheet_row{});
  return find_name_columns(table.rows.front(), options, columns.name, columns.statement, columns.pinyin,
                           error) &&
         find_number_column(table, options, columns.into, error);
}

// One row on its way through the numbering.
struct row_item {
  std::size_t row = 0;  // the row's place in table.rows
  std::string name, statement, pinyin, existing;
  bool from_statement = false;  // the name cell gave none: numbered from the statement
  bool formula = false;         // the number cell holds a formula
  enum class outcome { without_name, kept, formula_kept, numbered } what = outcome::numbered;
  number_result result;  // without its process text, which no row shows
  hint_outcome hint;
  batch_name prepared;   // the cell numbered, prepared once when its row is looked at
};

// The cells of `row` (at `index` in the sheet's rows) that its numbering reads.
void read_row(const sheet_row& row, std::size_t index, const sheet_columns& columns, row_item& item) {
  item.row = index;
  item.name = columns.name ? name_text(row, *columns.name) : std::string();
  item.statement = columns.statement ? name_text(row, *columns.statement) : std::string();
  item.pinyin = columns.pinyin ? row.text_at(*columns.pinyin) : std::string();
  const sheet_cell* existing = row.find(columns.into);
  item.existing = existing ? existing->text : std::string();
  item.formula = existing && existing->formula;
}

// What becomes of the row, and its number when it is numbered: from the name cell, else from the
// statement's first author.
void number_row(batch_worker& worker, const sheet_options& options, const reading_hints* hints,
                row_item& item) {
  item.from_statement = false;
  prepare_batch_name(utf8_to_u16(item.name), name_form::name, item.prepared);
  const bool gives_name = item.prepared.gives_name();
  if (!gives_name && !item.statement.empty()) {
    prepare_batch_name(utf8_to_u16(item.statement), name_form::statement, item.prepared);
    item.from_statement = item.prepared.gives_name();
  }
  if (!item.from_statement && !gives_name) {
    item.what = row_item::outcome::without_name;
  } else if (!options.overwrite && !trimmed(item.existing).empty()) {
    item.what = row_item::outcome::kept;
  } else if (item.formula) {
    // A formula may be the head of a shared formula that other cells follow: it stays.
    item.what = row_item::outcome::formula_kept;
  } else {
    item.what = row_item::outcome::numbered;
    item.hint = {};
    copy_without_process(worker.number(item.prepared, hint_chooser(utf8_to_u16(item.pinyin), hints, item.hint)),
                         item.result);
  }
}

// A row left as it was without being numbered (row `r` of the sheet) counted and, where the reason
// is worth a line, reported; false for a row that was numbered.
bool count_unnumbered(const row_item& item, std::size_t r, const report_sink& report, sheet_counts& counts) {
  switch (item.what) {
    case row_item::outcome::without_name:
      ++counts.without_name;
      say(report, r, "no name with a Chinese character; left unchanged");
      return true;
    case row_item::outcome::kept:
      ++counts.kept;
      return true;
    case row_item::outcome::formula_kept:
      ++counts.kept;
      say(report, r, "the number cell holds a formula; left unchanged");
      return true;
    case row_item::outcome::numbered:
      break;
  }
  return false;
}

// A numbered row: its name in the batch's report, an unmatched hint said, and its number written
// into the number cell (the row left unchanged when none was found).
void write_number(const row_item& item, sheet_row& row, std::size_t into, const report_sink& report,
                  batch_report& names, sheet_counts& counts) {
  const std::size_t r = row.index;
  const number_result& result = item.result;
  names.add(batch_item{u"row", static_cast<long>(r + 1)},
            utf8_to_u16(item.from_statement ? item.statement : item.name), result);
  if (item.hint.unmatched) {
    ++counts.hint_unmatched;
    say(report, r, u16_to_utf8(unmatched_hint_text(item.hint, result)));
  }
  if (result.number.empty()) {
    ++counts.without_number;
    say(report, r, "left unchanged");
    return;
  }
  if (result.reading_choice == number_result::choice::defaulted) ++counts.defaulted;
  sheet_cell& cell = row.at(into);
  cell.what = sheet_cell::kind::text;
  cell.text = u16_to_utf8(result.number);
  cell.changed = true;
  ++counts.numbered;
}

}  // namespace

std::optional<std::size_t> sheet_name_column(const sheet_row& header, const sheet_options& options,
                                             std::string& error) {
  std::optional<std::size_t> name, statement, pinyin;
  sheet_options names_only = options;
  names_only.pinyin_column.clear();
  names_only.statement_column.clear();
  if (!find_name_columns(header, names_only, name, statement, pinyin, error)) return std::nullopt;
  return name;
}

sheet_run number_sheet(sheet& table, const sheet_options& options, session& numbering,
                       const reading_hints* hints, const report_sink& report, batch_report& names,
                       const std::function<void(std::size_t, std::size_t)>& progress) {
  sheet_run run;
  sheet_columns columns;
  if (!find_columns(table, options, columns, run.error)) {
    run.failed = true;
    return run;
  }
  // Each row's cells are read here, its name numbered on a worker, and the row counted, reported
  // and written here again, in row order; the workers never touch the sheet.
  std::size_t next = 1;
  const auto read = [&](row_item& item) {
    if (next >= table.rows.size()) return false;
    read_row(table.rows[next], next, columns, item);
    ++next;
    return true;
  };
  const auto work = [&](batch_worker& worker, row_item& item) { number_row(worker, options, hints, item); };
  const auto emit = [&](row_item& item) {
    ++run.counts.rows;
    if (progress) progress(item.row, table.rows.size() - 1);
    if (!count_unnumbered(item, table.rows[item.row].index, report, run.counts))
      write_number(item, table.rows[item.row], columns.into, report, names, run.counts);
  };
  batch_runner<row_item> runner(numbering.shared_tables(), batch_jobs(options.jobs));
  runner.run(read, work, emit);
  return run;
}

std::string sheet_summary(const sheet_counts& counts) {
  std::string line = count_text(counts.rows, "row read", "rows read");
  line += outcome_counts_text(counts.numbered, counts.kept, counts.without_name, counts.without_number);
  line += reading_counts_text(counts.defaulted, counts.hint_unmatched);
  return line;
}

}  // namespace zzh
