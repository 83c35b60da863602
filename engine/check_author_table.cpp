// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/check_author_table.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "data/reference_table.h"
#include "engine/chinese_characters.h"
#include "engine/subdivision_number.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// Checks a tab-separated author number table and turns it into rows. check_author_table splits the
// text into lines and gives the first to check_header and the others, unless blank, to check_row,
// which tests the fields by themselves and then has check_against_previous compare the row with
// those already kept. Problems and warnings are written to the error stream up to a common limit
// and only counted beyond it. finish and end_report belong after the last row, and a single
// problem anywhere empties the rows of the result.
constexpr std::size_t column_count = 5;

std::string utf8(std::u16string_view text) { return u16_to_utf8(text); }

// Empty parts are kept, so a text with n separators gives n + 1 parts: a line "a", TAB, TAB, "b"
// gives "a", "" and "b". The parts are views into text and are valid only as long as its
// characters are.
std::vector<std::u16string_view> split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::u16string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool is_lower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool is_upper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
// v counts as a vowel because typed pinyin uses it for ü; otherwise lv4 would have no vowel run.
bool is_vowel(char16_t c) {
  return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u' || c == u'v';
}

// Nine digits at most, so the largest value, 999999999, fits in 32 bits and the sum cannot
// overflow. A sign, a space or an empty field gives nullopt.
std::optional<std::int32_t> decimal(std::u16string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int32_t value = 0;
  for (const char16_t c : text) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// Carries what one row must know of the earlier ones. A row with a bad field is dropped at once; a
// row that only clashes with earlier rows is reported but kept, so that the next row is compared
// with its real neighbour.
class table_checker {
 public:
  table_checker(const std::string& source, std::span<const subdivision_range> tables, std::ostream& err)
      : m_source(source), m_tables(tables), m_err(err) {}

  checked_author_table& result() { return m_result; }

  void report(long line_number, const std::string& reason) {
    if (shown())
      m_err << m_source << ':' << line_number << ": " << reason << '\n';
    else
      ++m_hidden_problems;
    ++m_result.problems;
  }

  // Warnings use up the same allowance of shown lines as problems, but do not cause the rows to be
  // dropped.
  void warn(long line_number, const std::string& reason) {
    if (shown())
      m_err << m_source << ':' << line_number << ": warning: " << reason << '\n';
    else
      ++m_hidden_warnings;
    ++m_result.warnings;
  }

  // The count of the lines not shown, when there are any: "TABLE: 1234 more problems and 5 more
  // warnings not shown".
  void end_report() {
    if (m_hidden_problems == 0 && m_hidden_warnings == 0) return;
    m_err << m_source << ": ";
    if (m_hidden_problems > 0) m_err << count_text(m_hidden_problems, "more problem", "more problems");
    if (m_hidden_problems > 0 && m_hidden_warnings > 0) m_err << " and ";
    if (m_hidden_warnings > 0) m_err << count_text(m_hidden_warnings, "more warning", "more warnings");
    m_err << " not shown\n";
  }

  void check_header(std::u16string_view text) {
    const auto fields = split(text, u'\t');
    // A decimal number in the fourth column means that a data row stands where the header should
    // be; the column names themselves are not compared.
    if (fields.size() != column_count || decimal(fields[3]))
      report(1, "expected the header line \"" + utf8(author_table_header) + "\" (any names, 5 columns)");
  }

  void check_row(std::u16string_view text, long line_number) {
    const auto fields = split(text, u'\t');
    // The fields are indexed 0 to 4 below, so a row with another count goes no further.
    if (fields.size() != column_count) {
      report(line_number, "expected 5 columns, got " + std::to_string(fields.size()));
      return;
    }
    // Remembering the count lets one row report all its bad fields before it is dropped: an empty
    // surname and a bad main number give two messages.
    const long before = m_result.problems;
    author_table_row row{
        std::u16string(fields[0]), std::u16string(fields[1]), std::u16string(fields[2]), 0, 0, line_number};

    if (row.word.empty())
      report(line_number, "empty surname");
    else if (!is_table_surname(row.word))
      report(line_number, "surname \"" + utf8(row.word) + "\" has a character outside U+4E00..U+9FA5");
    if (!is_table_reading(row.reading))
      report(line_number,
             "reading \"" + utf8(row.reading) +
                 "\" must be lower-case pinyin letters, each syllable with an optional tone digit 1-4");
    check_segment(row.segment, line_number);

    const auto subdivision_table = decimal(fields[4]);
    // Null both for a field that is no number and for a number that names no table.
    const subdivision_range* range = subdivision_table ? range_of(*subdivision_table) : nullptr;
    if (!range)
      report(line_number, "unknown sub-division table \"" + utf8(fields[4]) + "\" (" + table_list() + ")");
    else
      row.subdivision_table = *subdivision_table;
    // With an unknown table the main number is still checked, as if it had no sub-numbers.
    const std::int32_t largest_sub = range ? range->largest : 0;
    const auto no = decimal(fields[3]);
    if (!no) {
      report(line_number, "main number \"" + utf8(fields[3]) + "\" is not a decimal number");
    } else if (*no + largest_sub > largest_number) {
      report(line_number, "main number " + std::to_string(*no) + " with its sub-numbers passes " +
                              std::to_string(largest_number));
    } else {
      row.main_number = *no;
    }
    // The comparison below takes the first character of the reading, so it must see only rows
    // whose fields passed.
    if (m_result.problems != before) return;

    // Must run before push_back: it takes rows.back() as the previous row and rows.size() as the
    // index this row will get.
    check_against_previous(row);
    // A set, so a surname with several rows or readings is counted once.
    m_surnames.insert(row.word);
    m_result.rows.push_back(std::move(row));
  }

  void finish() { m_result.surnames = static_cast<long>(m_surnames.size()); }

 private:
  // Table 0 is "no sub-division"; the others are the engine's sub-division tables.
  const subdivision_range* range_of(std::int32_t subdivision_table) const {
    // Static because its address is returned and must outlive the call.
    static constexpr subdivision_range no_table{0, 0};
    if (subdivision_table == 0) return &no_table;
    for (const auto& range : m_tables)
      if (range.table == subdivision_table) return &range;
    return nullptr;
  }

  std::string table_list() const {
    std::string list = "0";
    // Tables 1, 2 and 3 are listed as "0, 1, 2 or 3".
    for (std::size_t i = 0; i < m_tables.size(); ++i)
      list += (i + 1 == m_tables.size() ? " or " : ", ") + std::to_string(m_tables[i].table);
    return list;
  }

  std::int32_t largest_sub(std::int32_t subdivision_table) const {
    const subdivision_range* range = range_of(subdivision_table);
    return range ? range->largest : 0;
  }

  void check_segment(std::u16string_view segment, long line_number) {
    if (segment.empty()) {
      report(line_number, "empty segment");
      return;
    }
    if (is_table_segment(segment)) return;
    // The search cannot run off the end: the segment is not empty, and is_table_segment has just
    // failed, so some character is not upper case.
    const char16_t c = *std::find_if_not(segment.begin(), segment.end(), is_upper);
    report(line_number, "segment \"" + utf8(segment) +
                            (is_lower(c) ? "\" must be upper case" : "\" must be upper-case letters A-Z"));
  }

  // Rows are ordered by reading, each letter's main numbers leave room for the sub-numbers of the
  // row before, and a surname reading's segments start at A and ascend, so that every given name
  // finds a segment. A row that repeats an earlier row's reading, segment, main number and table
  // (a traditional form, 張 after 张, shares its simplified form's numbers) takes no numbers of its
  // own: it is not checked for overlap, and the next row is checked against the last row before it.
  void check_against_previous(const author_table_row& row) {
    const auto& rows = m_result.rows;
    auto numbers = std::make_tuple(row.reading, row.segment, row.main_number, row.subdivision_table);
    // Looks among all earlier rows, not just the one before.
    const bool shared = m_numbers.count(numbers) > 0;
    if (!rows.empty()) {
      const author_table_row& prev = rows.back();
      const author_table_row& numbered = rows[m_last_numbered];
      // The last number the row may use: main number 120 in a table whose largest sub-number is 9
      // takes 120..129, so the next row of its own under the same letter must start at 130 or
      // later.
      const std::int32_t prev_end = numbered.main_number + largest_sub(numbered.subdivision_table);
      // Equal readings pass. The order is tested against the row directly before, even when that
      // one shares its numbers, while the overlap test uses the last row with numbers of its own.
      if (text_less(row.reading, prev.reading))
        report(row.line, "reading \"" + utf8(row.reading) + "\" sorts before \"" + utf8(prev.reading) +
                             "\" of line " + std::to_string(prev.line));
      else if (!shared && row.reading.front() == numbered.reading.front() && row.main_number <= prev_end)
        report(row.line, "main number " + std::to_string(row.main_number) + " overlaps " +
                             std::to_string(numbered.main_number) + ".." + std::to_string(prev_end) +
                             " of line " + std::to_string(numbered.line));
    }
    if (!shared) {
      // The index this row gets when check_row appends it after this call.
      m_last_numbered = rows.size();
      m_numbers.insert(std::move(numbers));
    }
    // Keyed by surname and reading together, so each reading of a polyphonic surname starts at A
    // again.
    const auto key = std::make_pair(row.word, row.reading);
    const auto seen = m_last_segment.find(key);
    if (seen == m_last_segment.end()) {
      if (row.segment != u"A")
        report(row.line, "the first segment of " + utf8(row.word) + " " + utf8(row.reading) +
                             " must be A, not \"" + utf8(row.segment) + "\"");
      // A compound surname reads one syllable per character; a mismatch is usually a typing slip
      // (欧阳 ou1), but the rules do not need it, so the table is still packed.
      const int syllables = pinyin_syllables(row.reading);
      if (syllables != static_cast<int>(row.word.size()))
        warn(row.line, "reading \"" + utf8(row.reading) + "\" has " +
                           count_text(syllables, "syllable", "syllables") + " but surname " + utf8(row.word) +
                           " has " +
                           count_text(static_cast<long>(row.word.size()), "character", "characters"));
    } else if (!text_less(seen->second.first, row.segment)) {
      // An equal segment is refused as well, since each must be greater than the last.
      report(row.line, "segment \"" + utf8(row.segment) + "\" does not follow \"" + utf8(seen->second.first) +
                           "\" of line " + std::to_string(seen->second.second));
    }
    // Updated even after a problem, so one slip is not reported again on later rows: in A, C, B, C
    // only the B is reported.
    m_last_segment[key] = {row.segment, row.line};
  }

  // The source name, the sub-division tables and the stream are referred to, not copied, so they
  // must outlive the checker.
  const std::string& m_source;
  std::span<const subdivision_range> m_tables;
  std::ostream& m_err;
  long m_hidden_problems = 0, m_hidden_warnings = 0;

  // Asked before the new message is counted, so exactly shown_check_lines messages can appear,
  // problems and warnings together.
  bool shown() const { return m_result.problems + m_result.warnings < shown_check_lines; }
  checked_author_table m_result;
  std::set<std::u16string> m_surnames;
  std::set<std::tuple<std::u16string, std::u16string, std::int32_t, std::int32_t>> m_numbers;
  std::size_t m_last_numbered = 0;  // the last row that took numbers of its own
  std::map<std::pair<std::u16string, std::u16string>, std::pair<std::u16string, long>> m_last_segment;
};

}  // namespace

bool is_table_surname(std::u16string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), is_chinese_character);
}

// The first character must be a letter, which also makes the look back at i - 1 valid. ou1yang2
// and ouyang pass; 1ou, ou11 and ou5 do not.
bool is_table_reading(std::u16string_view reading) {
  if (reading.empty() || !is_lower(reading.front())) return false;
  for (std::size_t i = 1; i < reading.size(); ++i) {
    const char16_t c = reading[i];
    if (is_lower(c)) continue;
    if (c < u'1' || c > u'4' || !is_lower(reading[i - 1])) return false;
  }
  return true;
}

bool is_table_segment(std::u16string_view segment) {
  return !segment.empty() && std::all_of(segment.begin(), segment.end(), is_upper);
}

// Counts by tone digits and vowel runs. In ou1yang2 each digit closes a syllable, giving 2; in
// ouyang the y ends the first run, the a starts a second and adds 1, and the end adds the last.
// Vowels that touch are one run, so xian counts as 1.
int pinyin_syllables(std::u16string_view reading) {
  int syllables = 0;
  bool open = false;    // a syllable has begun and no tone digit has closed it
  bool vowels = false;  // the current syllable has had its vowel run
  bool in_vowels = false;
  for (const char16_t c : reading) {
    if (is_digit(c)) {
      if (open) ++syllables;
      open = vowels = in_vowels = false;
      continue;
    }
    if (is_vowel(c)) {
      // A second vowel run without a tone digit between starts the next syllable (ouyang).
      if (!in_vowels && vowels) ++syllables;
      vowels = in_vowels = true;
    } else {
      in_vowels = false;
    }
    open = true;
  }
  // The last syllable has no digit to close it when its tone is left out.
  return syllables + (open ? 1 : 0);
}

checked_author_table check_author_table(std::u16string_view text, const std::string& source,
                                        std::ostream& err) {
  // The checker keeps only a span over this vector, so it has to stay alive as long as the
  // checker.
  const std::vector<subdivision_range> tables = subdivision_ranges();
  table_checker check(source, tables, err);
  if (text.starts_with(u'\uFEFF')) text.remove_prefix(1);
  long line_number = 0;
  for (auto line : split(text, u'\n')) {
    // Counted before blank lines are skipped, so that messages carry the line numbers of the file.
    ++line_number;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line_number == 1) {
      check.check_header(line);
      continue;
    }
    // Blank lines (a spreadsheet's trailing ones, the file's final line end) hold no row.
    if (line.find_first_not_of(u" \t") == std::u16string_view::npos) continue;
    check.check_row(line, line_number);
  }
  auto& result = check.result();
  // Said only when nothing else was wrong; a table whose rows were all refused has its reasons
  // already.
  if (result.problems == 0 && result.rows.empty()) check.report(1, "the table has no rows");
  check.finish();
  check.end_report();
  // The caller gets the whole table or no rows at all, never the part that happened to pass.
  if (result.problems > 0) result.rows.clear();
  // result is a reference into the checker, so without the move the rows would be copied.
  return std::move(result);
}

}  // namespace zzh
