// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/sheet_numbering.h"

#include <optional>

#include "engine/guf_get_zzh.h"
#include "records/summary_text.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

std::string trimmed(const std::string& as_text) { return u16_to_utf8(trim_spaces(utf8_to_u16(as_text))); }

// The column a header text or 1-based number names; nullopt when the header has no such text.
std::optional<std::size_t> find_column(const std::vector<sheet_cell>& header, const std::string& as_column) {
  if (!as_column.empty() && as_column.find_first_not_of("0123456789") == std::string::npos) {
    const auto ll_number = std::stoull(as_column.substr(0, 9));
    if (ll_number == 0) return std::nullopt;
    return static_cast<std::size_t>(ll_number - 1);
  }
  for (std::size_t i = 0; i < header.size(); ++i)
    if (trimmed(header[i].text) == as_column) return i;
  return std::nullopt;
}

std::string cell_text(const std::vector<sheet_cell>& row, std::size_t li_col) {
  return li_col < row.size() ? row[li_col].text : std::string();
}

// The name column and the pinyin column of the header, as options name them; false with error set
// when one is not there.
bool find_name_columns(const std::vector<sheet_cell>& header, const sheet_options& options,
                       std::optional<std::size_t>& lo_name, std::optional<std::size_t>& lo_pinyin,
                       std::string& error) {
  if (options.column.empty()) {
    for (const char* ls_usual : {"著者", "作者", "责任者", "author", "Author", "name", "Name"})
      if ((lo_name = find_column(header, ls_usual))) break;
    if (!lo_name) {
      error = "no column is headed 著者, 作者, 责任者, author or name: name it with --column";
      return false;
    }
  } else if (!(lo_name = find_column(header, options.column))) {
    error = "no column is headed \"" + options.column + "\"";
    return false;
  }
  if (!options.pinyin_column.empty() && !(lo_pinyin = find_column(header, options.pinyin_column))) {
    error = "no column is headed \"" + options.pinyin_column + "\"";
    return false;
  }
  return true;
}

}  // namespace

std::vector<run_name> sheet_names(const sheet& table, const sheet_options& options) {
  std::vector<run_name> lo_names;
  std::optional<std::size_t> lo_name, lo_pinyin;
  std::string ls_error;
  if (table.rows.empty() || !find_name_columns(table.rows.front(), options, lo_name, lo_pinyin, ls_error))
    return lo_names;
  for (std::size_t r = 1; r < table.rows.size(); ++r)
    lo_names.push_back(
        {r, cell_text(table.rows[r], *lo_name), lo_pinyin ? cell_text(table.rows[r], *lo_pinyin) : ""});
  return lo_names;
}

sheet_run number_sheet(sheet& table, const sheet_options& options, session& numbering,
                       const reading_hints* hints, std::ostream& report, batch_report& names,
                       const std::function<void(std::size_t, std::size_t)>& progress,
                       const name_answers* answers) {
  sheet_run lo_run;
  if (table.rows.empty()) {
    lo_run.failed = true;
    lo_run.error = "the sheet has no header row";
    return lo_run;
  }
  auto& lo_header = table.rows.front();
  std::optional<std::size_t> lo_name, lo_pinyin;
  if (!find_name_columns(lo_header, options, lo_name, lo_pinyin, lo_run.error)) {
    lo_run.failed = true;
    return lo_run;
  }
  std::optional<std::size_t> lo_into = find_column(lo_header, options.into);
  if (!lo_into) {
    // A new number column goes after the last header cell, under the header text given.
    lo_into = lo_header.size();
    sheet_cell lo_title;
    lo_title.what = sheet_cell::kind::text;
    lo_title.text = options.into;
    lo_header.push_back(lo_title);
  }
  const std::size_t li_into = *lo_into;
  for (std::size_t r = 1; r < table.rows.size(); ++r) {
    auto& lo_row = table.rows[r];
    ++lo_run.counts.rows;
    if (progress) progress(r, table.rows.size() - 1);
    const batch_item lo_item{u"row", static_cast<long>(r + 1)};
    const std::string ls_name = cell_text(lo_row, *lo_name);
    if (prepare_author_name(utf8_to_u16(ls_name), true).empty()) {
      ++lo_run.counts.without_name;
      report << "zzh: row " << r + 1 << ": no name with a Chinese character; left unchanged\n";
      continue;
    }
    if (!options.overwrite && !trimmed(cell_text(lo_row, li_into)).empty()) {
      ++lo_run.counts.kept;
      continue;
    }
    hint_outcome lo_hint;
    number_result lo_result;
    const name_answer* lp_answer = nullptr;
    if (answers) {
      const auto lo_found = answers->find(r);
      if (lo_found != answers->end()) lp_answer = &lo_found->second;
    }
    if (lp_answer) {
      lo_result = lp_answer->result;
      lo_hint = lp_answer->hint;
    } else {
      lo_result = numbering.number_in_batch(
          utf8_to_u16(ls_name),
          hint_chooser(utf8_to_u16(lo_pinyin ? cell_text(lo_row, *lo_pinyin) : ""), hints, lo_hint));
    }
    names.add(lo_item, utf8_to_u16(ls_name), lo_result);
    if (lo_hint.unmatched) {
      ++lo_run.counts.hint_unmatched;
      std::string ls_readings;
      for (const auto& ls_reading : lo_result.readings)
        ls_readings += (ls_readings.empty() ? "" : ", ") + u16_to_utf8(ls_reading);
      report << "zzh: row " << r + 1 << ": the reading hint \"" << u16_to_utf8(lo_hint.hint)
             << "\" names none of the readings of " << u16_to_utf8(lo_result.surname) << " (" << ls_readings
             << "); took " << u16_to_utf8(lo_result.reading) << "\n";
    }
    if (lo_result.number.empty()) {
      ++lo_run.counts.without_number;
      report << "zzh: row " << r + 1 << ": left unchanged\n";
      continue;
    }
    if (lo_result.reading_choice == number_result::choice::defaulted) ++lo_run.counts.defaulted;
    if (lo_row.size() <= li_into) lo_row.resize(li_into + 1);
    sheet_cell& lo_cell = lo_row[li_into];
    lo_cell.what = sheet_cell::kind::text;
    lo_cell.text = u16_to_utf8(lo_result.number);
    lo_cell.formula.clear();
    ++lo_run.counts.numbered;
  }
  return lo_run;
}

std::string sheet_summary(const sheet_counts& counts) {
  std::string ls_line = count_text(counts.rows, "row read", "rows read");
  ls_line += outcome_counts_text(counts.numbered, counts.kept, counts.without_name, counts.without_number);
  ls_line += reading_counts_text(counts.defaulted, counts.hint_unmatched);
  return ls_line;
}

}  // namespace zzh
