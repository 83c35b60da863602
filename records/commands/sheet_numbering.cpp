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
  // Rows are counted from 1, the header being row 1, as a spreadsheet numbers them.
  const auto say = [&report](std::size_t row, std::string what) {
    if (report) report({"row " + std::to_string(row + 1), std::move(what)});
  };
  if (table.rows.empty()) {
    run.failed = true;
    run.error = "the sheet has no header row";
    return run;
  }
  // The header is row 1; a sheet whose first row holds nothing does not store it.
  if (table.rows.front().index != 0) table.rows.insert(table.rows.begin(), sheet_row{});
  auto& header = table.rows.front();
  std::optional<std::size_t> name, statement, pinyin;
  if (!find_name_columns(header, options, name, statement, pinyin, run.error)) {
    run.failed = true;
    return run;
  }
  std::optional<std::size_t> into = find_sheet_column(header, options.into);
  if (!into && is_column_number(options.into)) {
    run.failed = true;
    run.error = column_error(options.into);
    return run;
  }
  if (!into) {
    // A new number column goes after the widest row, so that it never lands on a cell that a row
    // longer than the header holds; under the header text given.
    std::size_t widest = 0;
    for (const auto& row : table.rows) widest = std::max(widest, row.width);
    if (widest >= sheet_column_limit) {
      run.failed = true;
      run.error = "the sheet has no column left after its widest row for \"" + options.into + "\"";
      return run;
    }
    into = widest;
    sheet_cell& title = header.at(widest);
    title.what = sheet_cell::kind::text;
    title.text = options.into;
    title.changed = true;
  }
  const std::size_t into_column = *into;

  // Each row's cells are read here, its name numbered on a worker, and the row counted, reported
  // and written here again, in row order; the workers never touch the sheet.
  struct row_item {
    std::size_t row = 0;  // the row's place in table.rows
    std::string name, statement, pinyin, existing;
    bool from_statement = false;  // the name cell gave none: numbered from the statement
    bool formula = false;         // the number cell holds a formula
    enum class outcome { without_name, kept, formula_kept, numbered } what = outcome::numbered;
    number_result result;  // without its process text, which no row shows
    hint_outcome hint;
  };
  std::size_t next = 1;
  const auto read = [&](row_item& item) {
    if (next >= table.rows.size()) return false;
    const auto& row = table.rows[next];
    item.row = next++;
    item.name = name ? name_text(row, *name) : std::string();
    item.statement = statement ? name_text(row, *statement) : std::string();
    item.pinyin = pinyin ? row.text_at(*pinyin) : std::string();
    const sheet_cell* existing = row.find(into_column);
    item.existing = existing ? existing->text : std::string();
    item.formula = existing && existing->formula;
    return true;
  };
  const auto work = [&](batch_worker& worker, row_item& item) {
    std::u16string name_text = utf8_to_u16(item.name);
    item.from_statement = false;
    const bool gives_name = !prepare_name(name_text).prepared.empty();
    if (!gives_name && !item.statement.empty()) {
      std::u16string statement_text = utf8_to_u16(item.statement);
      item.from_statement = !prepare_name(statement_text, name_form::statement).prepared.empty();
      if (item.from_statement) name_text = std::move(statement_text);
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
      copy_without_process(worker.number(name_text, hint_chooser(utf8_to_u16(item.pinyin), hints, item.hint),
                                         item.from_statement ? name_form::statement : name_form::name),
                           item.result);
    }
  };
  const auto emit = [&](row_item& item) {
    const std::size_t r = table.rows[item.row].index;
    ++run.counts.rows;
    if (progress) progress(item.row, table.rows.size() - 1);
    if (item.what == row_item::outcome::without_name) {
      ++run.counts.without_name;
      say(r, "no name with a Chinese character; left unchanged");
      return;
    }
    if (item.what == row_item::outcome::kept) {
      ++run.counts.kept;
      return;
    }
    if (item.what == row_item::outcome::formula_kept) {
      ++run.counts.kept;
      say(r, "the number cell holds a formula; left unchanged");
      return;
    }
    const number_result& result = item.result;
    names.add(batch_item{u"row", static_cast<long>(r + 1)},
              utf8_to_u16(item.from_statement ? item.statement : item.name), result);
    if (item.hint.unmatched) {
      ++run.counts.hint_unmatched;
      say(r, u16_to_utf8(unmatched_hint_text(item.hint, result)));
    }
    if (result.number.empty()) {
      ++run.counts.without_number;
      say(r, "left unchanged");
      return;
    }
    if (result.reading_choice == number_result::choice::defaulted) ++run.counts.defaulted;
    sheet_cell& cell = table.rows[item.row].at(into_column);
    cell.what = sheet_cell::kind::text;
    cell.text = u16_to_utf8(result.number);
    cell.changed = true;
    ++run.counts.numbered;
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
