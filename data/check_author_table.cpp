// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/check_author_table.h"

#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "data/reference_table.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

constexpr std::size_t column_count = 5;
// The engine adds sub-numbers to the main number in 16-bit arithmetic.
constexpr std::int32_t largest_number = 32767;

std::string utf8(std::u16string_view as_text) { return u16_to_utf8(as_text); }

std::vector<std::u16string_view> split(std::u16string_view as_text, char16_t separator) {
  std::vector<std::u16string_view> lo_parts;
  std::size_t ll_start = 0;
  while (true) {
    const std::size_t ll_end = as_text.find(separator, ll_start);
    if (ll_end == std::u16string_view::npos) {
      lo_parts.push_back(as_text.substr(ll_start));
      return lo_parts;
    }
    lo_parts.push_back(as_text.substr(ll_start, ll_end - ll_start));
    ll_start = ll_end + 1;
  }
}

bool is_lower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool is_upper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_vowel(char16_t c) {
  return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u' || c == u'v';
}

/// Pinyin as the dictionary spells it: syllables of lower-case letters, each with an optional tone
/// digit 1-4 after it ("zhang1", "ou1yang2", "de").
bool is_reading(std::u16string_view as_py) {
  if (as_py.empty() || !is_lower(as_py.front())) return false;
  for (std::size_t i = 1; i < as_py.size(); ++i) {
    const char16_t c = as_py[i];
    if (is_lower(c)) continue;
    if (c < u'1' || c > u'4' || !is_lower(as_py[i - 1])) return false;
  }
  return true;
}

std::optional<std::int32_t> decimal(std::u16string_view as_text) {
  if (as_text.empty() || as_text.size() > 9) return std::nullopt;
  std::int32_t ll_value = 0;
  for (const char16_t c : as_text) {
    if (!is_digit(c)) return std::nullopt;
    ll_value = ll_value * 10 + (c - u'0');
  }
  return ll_value;
}

class table_checker {
 public:
  table_checker(const std::string& source, std::span<const subdivision_range> tables, std::ostream& err)
      : m_source(source), m_tables(tables), m_err(err) {}

  checked_author_table& result() { return m_result; }

  void report(long ll_line, const std::string& ls_reason) {
    m_err << m_source << ':' << ll_line << ": " << ls_reason << '\n';
    ++m_result.problems;
  }

  void warn(long ll_line, const std::string& ls_reason) {
    m_err << m_source << ':' << ll_line << ": warning: " << ls_reason << '\n';
    ++m_result.warnings;
  }

  void check_header(std::u16string_view as_line) {
    const auto lo_fields = split(as_line, u'\t');
    if (lo_fields.size() != column_count || decimal(lo_fields[3]))
      report(1, "expected the header line \"" + utf8(author_table_header) + "\" (any names, 5 columns)");
  }

  void check_row(std::u16string_view as_line, long ll_line) {
    const auto lo_fields = split(as_line, u'\t');
    if (lo_fields.size() != column_count) {
      report(ll_line, "expected 5 columns, got " + std::to_string(lo_fields.size()));
      return;
    }
    const long ll_before = m_result.problems;
    author_table_row lo_row{std::u16string(lo_fields[0]),
                            std::u16string(lo_fields[1]),
                            std::u16string(lo_fields[2]),
                            0,
                            0,
                            ll_line};

    if (lo_row.word.empty()) {
      report(ll_line, "empty surname");
    } else {
      for (const char16_t c : lo_row.word) {
        if (!is_chinese_character(c)) {
          report(ll_line, "surname \"" + utf8(lo_row.word) + "\" has a character outside U+4E00..U+9FA5");
          break;
        }
      }
    }
    if (!is_reading(lo_row.py))
      report(ll_line,
             "reading \"" + utf8(lo_row.py) +
                 "\" must be lower-case pinyin letters, each syllable with an optional tone digit 1-4");
    check_segment(lo_row.segment, ll_line);

    const auto lo_ff = decimal(lo_fields[4]);
    const subdivision_range* lo_range = lo_ff ? range_of(*lo_ff) : nullptr;
    if (!lo_range)
      report(ll_line, "unknown sub-division table \"" + utf8(lo_fields[4]) + "\" (" + table_list() + ")");
    else
      lo_row.ff = *lo_ff;
    const std::int32_t ll_largest_sub = lo_range ? lo_range->largest : 0;
    const auto lo_no = decimal(lo_fields[3]);
    if (!lo_no) {
      report(ll_line, "main number \"" + utf8(lo_fields[3]) + "\" is not a decimal number");
    } else if (*lo_no + ll_largest_sub > largest_number) {
      report(ll_line, "main number " + std::to_string(*lo_no) + " with its sub-numbers passes " +
                          std::to_string(largest_number));
    } else {
      lo_row.mainno = *lo_no;
    }
    if (m_result.problems != ll_before) return;

    check_against_previous(lo_row);
    m_surnames.insert(lo_row.word);
    m_result.rows.push_back(std::move(lo_row));
  }

  void finish() { m_result.surnames = static_cast<long>(m_surnames.size()); }

 private:
  // Table 0 is "no sub-division"; the others are the engine's sub-division tables.
  const subdivision_range* range_of(std::int32_t ll_ff) const {
    static constexpr subdivision_range no_table{0, 0};
    if (ll_ff == 0) return &no_table;
    for (const auto& lo_range : m_tables)
      if (lo_range.table == ll_ff) return &lo_range;
    return nullptr;
  }

  std::string table_list() const {
    std::string ls_list = "0";
    for (std::size_t i = 0; i < m_tables.size(); ++i)
      ls_list += (i + 1 == m_tables.size() ? " or " : ", ") + std::to_string(m_tables[i].table);
    return ls_list;
  }

  std::int32_t largest_sub(std::int32_t ll_ff) const {
    const subdivision_range* lo_range = range_of(ll_ff);
    return lo_range ? lo_range->largest : 0;
  }

  void check_segment(std::u16string_view as_segment, long ll_line) {
    if (as_segment.empty()) {
      report(ll_line, "empty segment");
      return;
    }
    for (const char16_t c : as_segment) {
      if (is_upper(c)) continue;
      report(ll_line, "segment \"" + utf8(as_segment) +
                          (is_lower(c) ? "\" must be upper case" : "\" must be upper-case letters A-Z"));
      return;
    }
  }

  // Rows are ordered by reading, each letter's main numbers leave room for the sub-numbers of the
  // row before, and a surname reading's segments start at A and ascend, so that every given name
  // finds a segment. A row that repeats an earlier row's reading, segment, main number and table
  // (a traditional form, 張 after 张, shares its simplified form's numbers) takes no numbers of its
  // own: it is not checked for overlap, and the next row is checked against the last row before it.
  void check_against_previous(const author_table_row& ao_row) {
    const auto& lo_rows = m_result.rows;
    auto lo_numbers = std::make_tuple(ao_row.py, ao_row.segment, ao_row.mainno, ao_row.ff);
    const bool lb_shared = m_numbers.count(lo_numbers) > 0;
    if (!lo_rows.empty()) {
      const author_table_row& lo_prev = lo_rows.back();
      const author_table_row& lo_numbered = lo_rows[m_last_numbered];
      const std::int32_t ll_prev_end = lo_numbered.mainno + largest_sub(lo_numbered.ff);
      if (text_less(ao_row.py, lo_prev.py))
        report(ao_row.line, "reading \"" + utf8(ao_row.py) + "\" sorts before \"" + utf8(lo_prev.py) +
                                "\" of line " + std::to_string(lo_prev.line));
      else if (!lb_shared && ao_row.py.front() == lo_numbered.py.front() && ao_row.mainno <= ll_prev_end)
        report(ao_row.line, "main number " + std::to_string(ao_row.mainno) + " overlaps " +
                                std::to_string(lo_numbered.mainno) + ".." + std::to_string(ll_prev_end) +
                                " of line " + std::to_string(lo_numbered.line));
    }
    if (!lb_shared) {
      m_last_numbered = lo_rows.size();
      m_numbers.insert(std::move(lo_numbers));
    }
    const auto lo_key = std::make_pair(ao_row.word, ao_row.py);
    const auto lo_seen = m_last_segment.find(lo_key);
    if (lo_seen == m_last_segment.end()) {
      if (ao_row.segment != u"A")
        report(ao_row.line, "the first segment of " + utf8(ao_row.word) + " " + utf8(ao_row.py) +
                                " must be A, not \"" + utf8(ao_row.segment) + "\"");
      // A compound surname reads one syllable per character; a mismatch is usually a typing slip
      // (欧阳 ou1), but the rules do not need it, so the table is still packed.
      const int li_syllables = pinyin_syllables(ao_row.py);
      if (li_syllables != static_cast<int>(ao_row.word.size()))
        warn(ao_row.line, "reading \"" + utf8(ao_row.py) + "\" has " +
                              count_text(li_syllables, "syllable", "syllables") + " but surname " +
                              utf8(ao_row.word) + " has " +
                              count_text(static_cast<long>(ao_row.word.size()), "character", "characters"));
    } else if (!text_less(lo_seen->second.first, ao_row.segment)) {
      report(ao_row.line, "segment \"" + utf8(ao_row.segment) + "\" does not follow \"" +
                              utf8(lo_seen->second.first) + "\" of line " +
                              std::to_string(lo_seen->second.second));
    }
    m_last_segment[lo_key] = {ao_row.segment, ao_row.line};
  }

  const std::string& m_source;
  std::span<const subdivision_range> m_tables;
  std::ostream& m_err;
  checked_author_table m_result;
  std::set<std::u16string> m_surnames;
  std::set<std::tuple<std::u16string, std::u16string, std::int32_t, std::int32_t>> m_numbers;
  std::size_t m_last_numbered = 0;  // the last row that took numbers of its own
  std::map<std::pair<std::u16string, std::u16string>, std::pair<std::u16string, long>> m_last_segment;
};

}  // namespace

int pinyin_syllables(std::u16string_view as_py) {
  int li_syllables = 0;
  bool lb_open = false;    // a syllable has begun and no tone digit has closed it
  bool lb_vowels = false;  // the current syllable has had its vowel run
  bool lb_in_vowels = false;
  for (const char16_t c : as_py) {
    if (is_digit(c)) {
      if (lb_open) ++li_syllables;
      lb_open = lb_vowels = lb_in_vowels = false;
      continue;
    }
    if (is_vowel(c)) {
      // A second vowel run without a tone digit between starts the next syllable (ouyang).
      if (!lb_in_vowels && lb_vowels) ++li_syllables;
      lb_vowels = lb_in_vowels = true;
    } else {
      lb_in_vowels = false;
    }
    lb_open = true;
  }
  return li_syllables + (lb_open ? 1 : 0);
}

checked_author_table check_author_table(std::u16string_view as_text, const std::string& as_source,
                                        std::span<const subdivision_range> tables, std::ostream& err) {
  table_checker lo_check(as_source, tables, err);
  if (as_text.starts_with(u'\uFEFF')) as_text.remove_prefix(1);
  long ll_line = 0;
  for (auto ls_line : split(as_text, u'\n')) {
    ++ll_line;
    if (!ls_line.empty() && ls_line.back() == u'\r') ls_line.remove_suffix(1);
    if (ll_line == 1) {
      lo_check.check_header(ls_line);
      continue;
    }
    // Blank lines (a spreadsheet's trailing ones, the file's final line end) hold no row.
    if (ls_line.find_first_not_of(u" \t") == std::u16string_view::npos) continue;
    lo_check.check_row(ls_line, ll_line);
  }
  auto& lo_result = lo_check.result();
  if (lo_result.problems == 0 && lo_result.rows.empty()) lo_check.report(1, "the table has no rows");
  lo_check.finish();
  if (lo_result.problems > 0) lo_result.rows.clear();
  return std::move(lo_result);
}

}  // namespace zzh
