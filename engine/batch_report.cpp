// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/batch_report.h"

#include <string>

#include "engine/session.h"
#include "engine/texts.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

// Turns the outcomes of a batch into counts and user messages. add and bad_encoding raise the
// counters in m_counts and build texts that go through say, which puts the item's kind and number
// in front and hands the line to the sink; summary reads the same counters. Two members silence
// repeats for the life of the report: m_hinted for the encoding hint and m_defaulted_surnames for
// polyphonic surnames. The text functions outside the class keep no state, so they can be used
// without a report.
std::u16string count_of(long count, std::string_view one, std::string_view many) {
  return utf8_to_u16(count_text(count, one, many));
}

// A name quoted in a message is cut short: a batch line may be a pasted paragraph.
std::u16string quote_name(std::u16string_view name) {
  // Counted in UTF-16 units: a name of exactly 40 units is shown whole, one of 41 is cut and gets
  // the ellipsis.
  constexpr std::size_t shown_length = 40;
  if (name.size() <= shown_length) return u"“" + std::u16string(name) + u"”";
  // Never cut a supplementary-plane character in half.
  const std::size_t cut =
      name[shown_length - 1] >= 0xD800 && name[shown_length - 1] <= 0xDBFF ? shown_length - 1 : shown_length;
  // With the high half of a pair at index 39 the cut falls to 39 units, and the low half at index
  // 40 goes with it.
  return u"“" + std::u16string(name.substr(0, cut)) + u"…”";
}

}  // namespace

batch_report::batch_report(message_sink sink) : m_sink(std::move(sink)) {}

void batch_report::say(const batch_item& item, std::u16string_view text) {
  // Calling an empty std::function would throw. The callers raise their counters before they come
  // here, so a report without a sink still counts.
  if (!m_sink) return;
  std::u16string line(item.kind);
  line += u" " + utf8_to_u16(std::to_string(item.number)) + u": ";
  line += text;
  m_sink(line);
}

void batch_report::bad_encoding(const batch_item& item, std::u16string_view encoding, bool hint_gb18030) {
  ++m_counts.bad_encoding;
  std::u16string text = u"not valid " + std::u16string(encoding) + u"; its bad bytes were read as U+FFFD";
  // A call without hint_gb18030 leaves m_hinted alone, so the hint still comes with the first
  // later call that asks for it.
  if (hint_gb18030 && !m_hinted) {
    // Files saved by Chinese Windows programs (Notepad's "ANSI", Excel's text export) are GB18030
    // or its subset GBK; the hint is given once, since such a file fails on nearly every line.
    m_hinted = true;
    text += u" (a file saved by a Chinese Windows program is read with --encoding gb18030)";
  }
  say(item, text);
}

// The order of the tests picks the message: the limit comes before any look at the name, and the
// last return is reached only when preparation left something to number.
std::u16string no_number_reason(const std::u16string& name, const number_result& result) {
  if (!result.number.empty()) return {};
  if (result.over_limit)
    return result.over_typed_limit ? texts::over_typed_limit_in_batch() : texts::over_limit_in_batch();
  if (trim_spaces(name).empty()) return u"the name is empty";
  const prepared_name& prepared = result.preparation;
  const bool statement = prepared.form == name_form::statement;
  if (statement && trim_spaces(prepared.heading).empty())
    return u"the statement of responsibility " + quote_name(name) + u" names no author";
  // For a statement the heading taken from it is quoted, otherwise the name as read.
  if (prepared.prepared.empty())
    return quote_name(statement ? prepared.heading : name) +
           u" has no Chinese character (U+4E00..U+9FA5) left after preparation";
  return u"no split of " + quote_name(prepared.prepared) +
         u" hits a surname and segment in the author number table (see its process text)";
}

std::u16string removed_characters_text(const std::u16string& name, const number_result& result) {
  const prepared_name& prepared = result.preparation;
  const removed_characters& removed = prepared.removed;
  // A name with nothing left is passed over here, since no_number_reason has its own message for
  // that.
  if (prepared.prepared.empty() || (removed.latin.empty() && removed.outside.empty())) return {};
  std::u16string text = u"removed from " +
                        quote_name(prepared.form == name_form::statement ? prepared.heading : name) +
                        u" before numbering: ";
  if (!removed.latin.empty()) text += u"Latin letters " + quote_name(removed.latin);
  if (!removed.latin.empty() && !removed.outside.empty()) text += u", ";
  if (!removed.outside.empty()) text += u"characters outside U+4E00..U+9FA5 " + quote_name(removed.outside);
  return text;
}

// Each call raises names and exactly one of numbered and empty, so names is their sum. The tests
// for removed characters and a defaulted reading follow in both cases.
void batch_report::add(const batch_item& item, const std::u16string& name, const number_result& result) {
  ++m_counts.names;
  if (!result.number.empty()) {
    ++m_counts.numbered;
  } else {
    ++m_counts.empty;
    // Over the limit the reason is the whole message; the others say first that there is no number.
    const std::u16string reason = no_number_reason(name, result);
    say(item, result.over_limit ? reason : u"no number: " + reason);
  }
  const std::u16string removed = removed_characters_text(name, result);
  if (!removed.empty()) say(item, removed);
  if (result.reading_choice != number_result::choice::defaulted) return;
  ++m_counts.defaulted;
  // The count above covers every such name, the message only the first per surname: three names
  // with one surname add 3 to defaulted and give one message.
  if (!m_defaulted_surnames.insert(result.surname).second) return;
  const std::u16string readings = readings_text(result.readings);
  say(item, u"polyphonic surname “" + result.surname + u"” (" + readings + u") took its " +
                (result.usual ? u"usual" : u"first") + u" reading " + result.reading +
                u", here and in every later name with this surname");
}

std::u16string batch_report::summary() const {
  std::u16string line = count_of(m_counts.names, "name", "names");
  line += u", " + utf8_to_u16(std::to_string(m_counts.numbered)) + u" numbered";
  line += u", " + utf8_to_u16(std::to_string(m_counts.empty)) + u" empty";
  line += u", " + count_of(m_counts.defaulted, "defaulted reading", "defaulted readings");
  // This part counts input lines, not names, and is left out at zero, while the other four counts
  // are shown even when they are 0.
  if (m_counts.bad_encoding > 0)
    line += u", " + count_of(m_counts.bad_encoding, "line not valid in its encoding",
                             "lines not valid in their encoding");
  return line;
}

std::u16string readings_text(const std::vector<std::u16string>& readings) {
  std::u16string text;
  for (const auto& reading : readings) {
    if (!text.empty()) text += u", ";
    text += reading;
  }
  return text;
}

std::u16string unmatched_hint_text(const hint_outcome& hint, const number_result& result) {
  return u"the reading hint \"" + hint.hint + u"\" names none of the readings of " + result.surname + u" (" +
         readings_text(result.readings) + u"); took " + result.reading;
}

std::u16string unmatched_reading_text(const hint_outcome& hint, const number_result& result) {
  return u"the reading " + hint.hint + u" is not one of " + result.surname + u"'s (" +
         readings_text(result.readings) + u"); took " + result.reading;
}

}  // namespace zzh
