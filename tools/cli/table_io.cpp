// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/table_io.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "data/reference_table.h"
#include "engine/guf_get_authornumber.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// Converts tables both ways between tab-separated text and a container. Building splits the source
// into lines, passes them through a table_checker, and encodes and writes the accepted rows only
// if no problem was counted. Exporting opens a container, loads it into a reference_table and
// writes its rows with decoded main numbers under this header. The checker compares each row with
// earlier ones, so rows must reach it in file order.
constexpr std::u16string_view header = u"surname\treading\tsegment\tnumber\tsubtable";
// split gives one field more than there are separators, so a valid row has exactly four tabs.
constexpr std::size_t column_count = 5;
// The decoy placed in front of the marker of a container built from a library's own table.
constexpr std::u16string_view table_decoy = u"Author number table packed by zzh table build.\n";
// The engine adds sub-numbers to the main number in 16-bit arithmetic.
constexpr std::int32_t largest_number = 32767;

std::string utf8(std::u16string_view as_text) { return u16_to_utf8(as_text); }

// Keeps empty parts, so "a", two tabs and "b" give three fields and an empty text gives one empty
// field. The parts are views into as_text, whose storage must outlive them.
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

// Tests single UTF-16 units, so a character outside the basic plane fails: both its surrogate
// halves lie above 0x9FA5.
bool is_chinese(char16_t c) { return c >= 0x4E00 && c <= 0x9FA5; }
bool is_lower(char16_t c) { return c >= u'a' && c <= u'z'; }
bool is_upper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

/// Pinyin as the dictionary spells it: syllables of lower-case letters, each with an optional tone
/// digit 1-4 after it ("zhang1", "ou1yang2", "de").
bool is_reading(std::u16string_view as_py) {
  if (as_py.empty() || !is_lower(as_py.front())) return false;
  for (std::size_t i = 1; i < as_py.size(); ++i) {
    const char16_t c = as_py[i];
    if (is_lower(c)) continue;
    // A digit must directly follow a letter: "ou1yang2" passes, "zhang12" fails at its 2. Index i
    // - 1 is valid because the loop starts at 1.
    if (c < u'1' || c > u'4' || !is_lower(as_py[i - 1])) return false;
  }
  return true;
}

// Takes bare digits only: a sign, a space or an empty field gives nullopt, and leading zeros are
// accepted.
std::optional<std::int32_t> decimal(std::u16string_view as_text) {
  // Nine digits reach at most 999999999, so neither the sum below nor adding a small sub-number
  // later can overflow 32 bits.
  if (as_text.empty() || as_text.size() > 9) return std::nullopt;
  std::int32_t ll_value = 0;
  for (const char16_t c : as_text) {
    if (!is_digit(c)) return std::nullopt;
    ll_value = ll_value * 10 + (c - u'0');
  }
  return ll_value;
}

// One accepted row, with mainno still as the human form gives it, not encoded. The line number is
// kept so that messages about later rows can point back to this one.
struct table_row {
  std::u16string word, py, segment;
  std::int32_t mainno = 0;
  std::int32_t ff = 0;
  long line = 0;
};

// Checks rows one at a time and keeps those whose own fields are valid. Every fault goes through
// report, the one place that raises m_problems, so an unchanged count means nothing was found. The
// stream is held by reference and must outlive the checker.
class table_checker {
 public:
  table_checker(std::string source, std::ostream& err) : m_source(std::move(source)), m_err(err) {}

  long problems() const { return m_problems; }
  const std::vector<table_row>& rows() const { return m_rows; }

  void report(long ll_line, const std::string& ls_reason) {
    m_err << m_source << ':' << ll_line << ": " << ls_reason << '\n';
    ++m_problems;
  }

  void check_header(std::u16string_view as_line) {
    const auto lo_fields = split(as_line, u'\t');
    // The column names are free, but a number in the fourth column means that the first line is
    // already data and the header is absent.
    if (lo_fields.size() != column_count || decimal(lo_fields[3]))
      report(1, "expected the header line \"" + utf8(header) + "\" (any names, 5 columns)");
  }

  void check_row(std::u16string_view as_line, long ll_line) {
    const auto lo_fields = split(as_line, u'\t');
    // Returns at once, because the checks below index all five fields.
    if (lo_fields.size() != column_count) {
      report(ll_line, "expected 5 columns, got " + std::to_string(lo_fields.size()));
      return;
    }
    // The field checks do not stop at the first fault, so one run can report several for a row;
    // this count tells afterwards whether there were any.
    const long ll_before = m_problems;
    table_row lo_row{std::u16string(lo_fields[0]),
                     std::u16string(lo_fields[1]),
                     std::u16string(lo_fields[2]),
                     0,
                     0,
                     ll_line};

    if (lo_row.word.empty()) {
      report(ll_line, "empty surname");
    } else {
      for (const char16_t c : lo_row.word) {
        if (!is_chinese(c)) {
          report(ll_line, "surname \"" + utf8(lo_row.word) + "\" has a character outside U+4E00..U+9FA5");
          // One report per surname is enough, however many characters are outside the range.
          break;
        }
      }
    }
    if (!is_reading(lo_row.py))
      report(ll_line,
             "reading \"" + utf8(lo_row.py) +
                 "\" must be lower-case pinyin letters, each syllable with an optional tone digit 1-4");
    check_segment(lo_row.segment, ll_line);

    // Read before the main number, whose limit depends on it. If it is invalid, ff stays 0 and the
    // main number is checked on its own.
    const auto lo_ff = decimal(lo_fields[4]);
    if (!lo_ff || (*lo_ff != 0 && *lo_ff != 2 && *lo_ff != 3 && *lo_ff != 5 && *lo_ff != 10))
      report(ll_line, "unknown sub-division table \"" + utf8(lo_fields[4]) + "\" (0, 2, 3, 5 or 10)");
    else
      lo_row.ff = *lo_ff;
    // With sub-division 10 the last sub-number is 9, so 32758 is the largest main number accepted
    // (32758 + 9 = 32767) and 32759 is refused.
    const auto lo_no = decimal(lo_fields[3]);
    if (!lo_no) {
      report(ll_line, "main number \"" + utf8(lo_fields[3]) + "\" is not a decimal number");
    } else if (*lo_no + last_sub(lo_row.ff) > largest_number) {
      report(ll_line, "main number " + std::to_string(*lo_no) + " with its sub-numbers passes " +
                          std::to_string(largest_number));
    } else {
      lo_row.mainno = *lo_no;
    }
    // A row with a bad field is neither compared nor stored, so the next row is measured against
    // the last stored one.
    if (m_problems != ll_before) return;

    // Must come before the push, while m_rows.back() is still the previous row. A row that fails
    // here is stored all the same and becomes the base for the next comparison; the raised count
    // already prevents writing.
    check_against_previous(lo_row);
    m_rows.push_back(std::move(lo_row));
  }

 private:
  // Sub-numbers count from 0, so a sub-division of 10 ends at 9; 0 means there are none and adds
  // nothing.
  static std::int32_t last_sub(std::int32_t ll_ff) { return ll_ff > 0 ? ll_ff - 1 : 0; }

  void check_segment(std::u16string_view as_segment, long ll_line) {
    if (as_segment.empty()) {
      report(ll_line, "empty segment");
      return;
    }
    // Reports the first wrong character only, and words the message by whether it is a lower-case
    // letter.
    for (const char16_t c : as_segment) {
      if (is_upper(c)) continue;
      report(ll_line, "segment \"" + utf8(as_segment) +
                          (is_lower(c) ? "\" must be upper case" : "\" must be upper-case letters A-Z"));
      return;
    }
  }

  // Rows are ordered by reading, each letter's main numbers leave room for the sub-numbers of the
  // row before, and a surname reading's segments start at A and ascend, so that every given name
  // finds a segment.
  void check_against_previous(const table_row& ao_row) {
    if (!m_rows.empty()) {
      // Equal readings are in order. If the previous row has main number 120 and sub-division 10,
      // it occupies 120..129, so a row with the same first letter needs at least 130; a row with
      // another first letter may start anywhere. Calling front() is valid because is_reading has
      // refused empty readings.
      const table_row& lo_prev = m_rows.back();
      if (text_less(ao_row.py, lo_prev.py))
        report(ao_row.line, "reading \"" + utf8(ao_row.py) + "\" sorts before \"" + utf8(lo_prev.py) +
                                "\" of line " + std::to_string(lo_prev.line));
      else if (ao_row.py.front() == lo_prev.py.front() &&
               ao_row.mainno <= lo_prev.mainno + last_sub(lo_prev.ff))
        report(ao_row.line, "main number " + std::to_string(ao_row.mainno) + " overlaps " +
                                std::to_string(lo_prev.mainno) + ".." +
                                std::to_string(lo_prev.mainno + last_sub(lo_prev.ff)) + " of line " +
                                std::to_string(lo_prev.line));
    }
    // The reading is part of the key, so a surname with two readings has a separate run of
    // segments for each, both starting at A.
    const auto lo_key = std::make_pair(ao_row.word, ao_row.py);
    const auto lo_seen = m_last_segment.find(lo_key);
    if (lo_seen == m_last_segment.end()) {
      if (ao_row.segment != u"A")
        report(ao_row.line, "the first segment of " + utf8(ao_row.word) + " " + utf8(ao_row.py) +
                                " must be A, not \"" + utf8(ao_row.segment) + "\"");
    } else if (!text_less(lo_seen->second.first, ao_row.segment)) {
      // Also reached when the segment equals the last one, so a duplicate is reported too.
      report(ao_row.line, "segment \"" + utf8(ao_row.segment) + "\" does not follow \"" +
                              utf8(lo_seen->second.first) + "\" of line " +
                              std::to_string(lo_seen->second.second));
    }
    // Stored even after a report, so the next segment is compared with the one just before it in
    // the file.
    m_last_segment[lo_key] = {ao_row.segment, ao_row.line};
  }

  std::string m_source;
  std::ostream& m_err;
  long m_problems = 0;
  std::vector<table_row> m_rows;
  // Maps surname and reading to the last segment and its line, so the sequence is followed even
  // when rows of other surnames stand in between.
  std::map<std::pair<std::u16string, std::u16string>, std::pair<std::u16string, long>> m_last_segment;
};

}  // namespace

bool table_build(const std::filesystem::path& source, const std::filesystem::path& wincon,
                 std::ostream& err) {
  const auto lo_text = read_utf8_file(source);
  if (!lo_text) {
    err << "zzh: " << utf8_of_path(source) << ": cannot be read\n";
    return false;
  }
  table_checker lo_check(utf8_of_path(source), err);
  // The lines are views into lo_text, which therefore has to stay alive and unchanged through the
  // loop.
  auto lo_lines = split(*lo_text, u'\n');
  long ll_line = 0;
  for (auto ls_line : lo_lines) {
    // Counted before anything is skipped, so that reported numbers match the lines of the file.
    ++ll_line;
    // With CRLF line ends the carriage return would otherwise stick to the fifth column and make
    // its number invalid.
    if (!ls_line.empty() && ls_line.back() == u'\r') ls_line.remove_suffix(1);
    if (ll_line == 1) {
      lo_check.check_header(ls_line);
      continue;
    }
    // Blank lines (a spreadsheet's trailing ones, the file's final line end) hold no row.
    if (ls_line.find_first_not_of(u" \t") == std::u16string_view::npos) continue;
    lo_check.check_row(ls_line, ll_line);
  }
  // Said only if nothing else was reported, so a file whose rows all failed does not get this
  // message as well. It raises the count, so the test below stops the build.
  if (lo_check.problems() == 0 && lo_check.rows().empty()) lo_check.report(1, "the table has no rows");
  if (lo_check.problems() > 0) {
    err << "zzh: " << lo_check.problems() << (lo_check.problems() == 1 ? " problem" : " problems") << "; "
        << utf8_of_path(wincon) << " was not written\n";
    return false;
  }

  std::u16string ls_plain;
  for (const auto& lo_row : lo_check.rows()) {
    ls_plain += lo_row.word + u'\t' + lo_row.py + u'\t' + lo_row.segment + u'\t';
    // The stored main number is computed from the sub-division and the reading too, so it belongs
    // with exactly the values written in this same row.
    ls_plain += utf8_to_u16(std::to_string(encode_mainno(lo_row.mainno, lo_row.ff, lo_row.py)));
    ls_plain += u'\t' + utf8_to_u16(std::to_string(lo_row.ff)) + u'\n';
  }
  if (!write_file_bytes(wincon, build_container(ls_plain, table_decoy))) {
    err << "zzh: " << utf8_of_path(wincon) << ": cannot be written\n";
    return false;
  }
  return true;
}

bool table_export(const std::filesystem::path& wincon, const std::filesystem::path& source,
                  std::ostream& err) {
  const auto lo_bytes = read_file_bytes(wincon);
  if (!lo_bytes) {
    err << "zzh: " << utf8_of_path(wincon) << ": cannot be read\n";
    return false;
  }
  const auto lo_plain = open_container(*lo_bytes);
  if (!lo_plain) {
    err << "zzh: " << utf8_of_path(wincon) << ": not an author number table container\n";
    return false;
  }
  reference_table lo_table(dw_zzhmb_sele());
  lo_table.import_text(*lo_plain);

  std::u16string ls_out(header);
  ls_out += u'\n';
  // Rows of the reference table are numbered from 1 to rowcount() inclusive.
  for (long ll_row = 1; ll_row <= lo_table.rowcount(); ++ll_row) {
    // These columns must stay in the order of the header, followed by the main number and the
    // sub-division.
    for (const char* column : {"s_word", "s_py", "s_sc"}) {
      // An absent value becomes an empty field, so the line still has five columns.
      ls_out += lo_table.get_text(column, ll_row).value_or(u"");
      ls_out += u'\t';
    }
    // The column holds the encoded number; decoding it gives back the form that table_build takes
    // as input.
    ls_out += utf8_to_u16(std::to_string(guf_decode_mainno(lo_table, static_cast<std::int32_t>(ll_row))));
    ls_out += u'\t' + utf8_to_u16(std::to_string(lo_table.get_number("l_ff", ll_row).value_or(0))) + u'\n';
  }
  if (!write_file_bytes(source, u16_to_utf8(ls_out))) {
    err << "zzh: " << utf8_of_path(source) << ": cannot be written\n";
    return false;
  }
  return true;
}

}  // namespace zzh::cli
