// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/batch_report.h"

#include <string>

#include "util/text_utils.h"

namespace zzh {

namespace {

std::u16string count_of(long ll_count, std::string_view as_one, std::string_view as_many) {
  return utf8_to_u16(count_text(ll_count, as_one, as_many));
}

// A name quoted in a message is cut short: a batch line may be a pasted paragraph.
std::u16string quote_name(std::u16string_view as_name) {
  constexpr std::size_t shown_length = 40;
  if (as_name.size() <= shown_length) return u"“" + std::u16string(as_name) + u"”";
  // Never cut a supplementary-plane character in half.
  const std::size_t li_cut = as_name[shown_length - 1] >= 0xD800 && as_name[shown_length - 1] <= 0xDBFF
                                 ? shown_length - 1
                                 : shown_length;
  return u"“" + std::u16string(as_name.substr(0, li_cut)) + u"…”";
}

}  // namespace

batch_report::batch_report(message_sink sink) : m_sink(std::move(sink)) {}

void batch_report::say(const batch_item& ao_item, std::u16string_view as_text) {
  if (!m_sink) return;
  std::u16string ls_line(ao_item.kind);
  ls_line += u" " + utf8_to_u16(std::to_string(ao_item.number)) + u": ";
  ls_line += as_text;
  m_sink(ls_line);
}

void batch_report::bad_encoding(const batch_item& ao_item, std::u16string_view as_encoding,
                                bool lb_hint_gb18030) {
  ++m_counts.bad_encoding;
  std::u16string ls_text = u"not valid " + std::u16string(as_encoding) + u"; its bad bytes were read as U+FFFD";
  if (lb_hint_gb18030 && !m_hinted) {
    // Files saved by Chinese Windows programs (Notepad's "ANSI", Excel's text export) are GB18030
    // or its subset GBK; the hint is given once, since such a file fails on nearly every line.
    m_hinted = true;
    ls_text += u" (a file saved by a Chinese Windows program is read with --encoding gb18030)";
  }
  say(ao_item, ls_text);
}

void batch_report::add(const batch_item& ao_item, const std::u16string& as_name,
                       const number_result& ao_result) {
  ++m_counts.names;
  if (!ao_result.number.empty()) {
    ++m_counts.numbered;
  } else {
    ++m_counts.empty;
    if (ao_result.over_limit)
      say(ao_item, u"more than " + utf8_to_u16(std::to_string(batch_length_limit)) +
                        u" Chinese characters after preparation; not numbered");
    else if (trim_spaces(as_name).empty())
      say(ao_item, u"no number: the name is empty");
    else if (ao_result.prepared.empty())
      say(ao_item, u"no number: " + quote_name(as_name) + u" has no Chinese character (U+4E00..U+9FA5) left after preparation");
    else
      say(ao_item, u"no number: no split of " + quote_name(ao_result.prepared) +
                        u" hits a surname and segment in the author number table (see its process text)");
  }
  if (ao_result.reading_choice != number_result::choice::defaulted) return;
  ++m_counts.defaulted;
  if (!m_defaulted_surnames.insert(ao_result.surname).second) return;
  std::u16string ls_readings;
  for (const auto& ls_reading : ao_result.readings) {
    if (!ls_readings.empty()) ls_readings += u", ";
    ls_readings += ls_reading;
  }
  say(ao_item, u"polyphonic surname “" + ao_result.surname + u"” (" + ls_readings + u") took its first reading " +
                    ao_result.reading + u", here and in every later name with this surname");
}

std::u16string batch_report::summary() const {
  std::u16string ls_line = count_of(m_counts.names, "name", "names");
  ls_line += u", " + utf8_to_u16(std::to_string(m_counts.numbered)) + u" numbered";
  ls_line += u", " + utf8_to_u16(std::to_string(m_counts.empty)) + u" empty";
  ls_line += u", " + count_of(m_counts.defaulted, "defaulted reading", "defaulted readings");
  if (m_counts.bad_encoding > 0)
    ls_line += u", " + count_of(m_counts.bad_encoding, "line not valid in its encoding",
                                "lines not valid in their encoding");
  return ls_line;
}

}  // namespace zzh
