// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/sheet_numbering.h"

#include <optional>

#include "engine/batch_runner.h"
#include "engine/number_author_name.h"
#include "engine/statement_heading.h"
#include "records/summary_text.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// Numbers the data rows of a sheet and counts what became of each. The header decides the name,
// statement, pinyin and number columns; then number_sheet gives a batch runner three steps: read
// copies a row's cells into an item, work decides and numbers from that item alone, and emit
// reports and writes the result into the sheet. Only emit changes data rows or counts, and
// sheet_summary turns the counts into one line.
std::string trimmed(const std::string& text) { return u16_to_utf8(trim_spaces(utf8_to_u16(text))); }

// A row may be shorter than the header; a cell past its end reads as empty.
std::string cell_text(const std::vector<sheet_cell>& row, std::size_t col) {
  return col < row.size() ? row[col].text : std::string();
}

// The name column, the statement column and the pinyin column of the header, as options name them;
// false with error set when one is not there. A statement column without --column is the only
// source of names.
bool find_name_columns(const std::vector<sheet_cell>& header, const sheet_options& options,
                       std::optional<std::size_t>& name, std::optional<std::size_t>& statement,
                       std::optional<std::size_t>& pinyin, std::string& error) {
  // The assignment's truth is whether a column was found, not its index, so column 0 counts as
  // found.
  if (!options.statement_column.empty() &&
      !(statement = find_sheet_column(header, options.statement_column))) {
    error = "no column is headed \"" + options.statement_column + "\"";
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
    error = "no column is headed \"" + options.column + "\"";
    return false;
  }
  if (!options.pinyin_column.empty() && !(pinyin = find_sheet_column(header, options.pinyin_column))) {
    error = "no column is headed \"" + options.pinyin_column + "\"";
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> sheet_name_column(const std::vector<sheet_cell>& header, const sheet_options& options,
                                             std::string& error) {
  std::optional<std::size_t> name, statement, pinyin;
  // The other two columns are cleared so that only the name column can fail. It also matters for
  // the result: with a statement column and no --column, the search would succeed without setting
  // a name.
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
  auto& header = table.rows.front();
  std::optional<std::size_t> name, statement, pinyin;
  if (!find_name_columns(header, options, name, statement, pinyin, run.error)) {
    run.failed = true;
    return run;
  }
  std::optional<std::size_t> into = find_sheet_column(header, options.into);
  if (!into) {
    // A new number column goes after the last header cell, under the header text given.
    into = header.size();
    sheet_cell title;
    title.what = sheet_cell::kind::text;
    title.text = options.into;
    header.push_back(title);
  }
  const std::size_t into_column = *into;

  // Each row's cells are read here, its name numbered on a worker, and the row counted, reported
  // and written here again, in row order; the workers never touch the sheet.
  struct row_item {
    std::size_t row = 0;
    // Copies rather than references into the sheet, because emit may resize a row while workers
    // are busy with other items.
    std::string name, statement, pinyin, existing;
    bool from_statement = false;  // the name cell gave none: numbered from the statement
    enum class outcome { without_name, kept, numbered } what = outcome::numbered;
    number_result result;  // without its process text, which no row shows
    hint_outcome hint;
  };
  // Starts past the header; read returns false once the rows run out.
  std::size_t next = 1;
  const auto read = [&](row_item& item) {
    if (next >= table.rows.size()) return false;
    const auto& row = table.rows[next];
    item.row = next++;
    item.name = name ? cell_text(row, *name) : std::string();
    item.statement = statement ? cell_text(row, *statement) : std::string();
    item.pinyin = pinyin ? cell_text(row, *pinyin) : std::string();
    item.existing = cell_text(row, into_column);
    return true;
  };
  const auto work = [&](batch_worker& worker, row_item& item) {
    std::u16string name_text = utf8_to_u16(item.name);
    item.from_statement = false;
    // The statement is tried only when the name cell yields no usable name, and is taken only if
    // its heading yields one. The whole statement is then passed on, not the heading, with
    // name_form::statement telling the session how to read it.
    if (prepare_author_name(name_text).empty() && !item.statement.empty()) {
      std::u16string statement_text = utf8_to_u16(item.statement);
      item.from_statement = !prepare_author_name(heading_of_statement(statement_text).heading).empty();
      if (item.from_statement) name_text = std::move(statement_text);
    }
    // Tested before the existing value, so a row without a name counts as without_name even when
    // its number cell is filled.
    if (!item.from_statement && prepare_author_name(name_text).empty()) {
      // Neither the name cell nor the statement gave a name.
      item.what = row_item::outcome::without_name;
    } else if (!options.overwrite && !trimmed(item.existing).empty()) {
      // The cell's text is trimmed for this test, so one holding only spaces counts as empty and
      // is filled.
      item.what = row_item::outcome::kept;
    } else {
      item.what = row_item::outcome::numbered;
      // Cleared before the chooser receives it, so that emit sees what the hints did for this name
      // and nothing older.
      item.hint = {};
      copy_without_process(worker.number(name_text, hint_chooser(utf8_to_u16(item.pinyin), hints, item.hint),
                                         item.from_statement ? name_form::statement : name_form::name),
                           item.result);
    }
  };
  const auto emit = [&](row_item& item) {
    const std::size_t r = item.row;
    // Each row adds to exactly one of without_name, kept, without_number and numbered, so these
    // four sum to rows.
    ++run.counts.rows;
    // The header is left out of the total: in a sheet of 5 rows, r runs from 1 to 4 and the total
    // is 4.
    if (progress) progress(r, table.rows.size() - 1);
    if (item.what == row_item::outcome::without_name) {
      ++run.counts.without_name;
      say(r, "no name with a Chinese character; left unchanged");
      return;
    }
    if (item.what == row_item::outcome::kept) {
      ++run.counts.kept;
      return;
    }
    const number_result& result = item.result;
    names.add(batch_item{u"row", static_cast<long>(r + 1)},
              utf8_to_u16(item.from_statement ? item.statement : item.name), result);
    // Counted before the number is checked, so a row that gets no number can still report an
    // unmatched hint.
    if (item.hint.unmatched) {
      ++run.counts.hint_unmatched;
      say(r, u16_to_utf8(unmatched_hint_text(item.hint, result)));
    }
    if (result.number.empty()) {
      ++run.counts.without_number;
      say(r, "left unchanged");
      return;
    }
    // Reached only by rows that receive a number, so defaulted is always a part of numbered.
    if (result.reading_choice == number_result::choice::defaulted) ++run.counts.defaulted;
    auto& row = table.rows[r];
    // Only a row that receives a number is widened; the others keep their length.
    if (row.size() <= into_column) row.resize(into_column + 1);
    sheet_cell& cell = row[into_column];
    cell.what = sheet_cell::kind::text;
    cell.text = u16_to_utf8(result.number);
    // Drops the formula the cell may have held, since its text is now the number.
    cell.formula.clear();
    ++run.counts.numbered;
  };
  // The session passed in only supplies its tables here; the numbering itself is done by the
  // runner's workers.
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
