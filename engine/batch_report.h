// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What a batch (zzh, its record and sheet commands, the service) tells its user beside its output,
// so that they can act on it: input that was not valid in its encoding, the reason a name gave no
// number, the polyphonic surnames that took their usual or first reading (once per surname), and a one-line
// summary. The messages are written here once; each front end decides where they go.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "engine/reading_hints.h"
#include "engine/session.h"

namespace zzh {

/// The counts of one batch.
struct batch_counts {
  long names = 0;         // names numbered or refused
  long numbered = 0;      // names that got a number
  long empty = 0;         // names without a number (no Chinese character, no hit, too long)
  long defaulted = 0;     // names whose polyphonic surname took its first reading
  long bad_encoding = 0;  // input lines that were not valid in their encoding
};

/// The item of a batch a message is about: its kind and number, said as "line 3", "name 2",
/// "record 7".
struct batch_item {
  std::u16string_view kind;
  long number = 0;
};

/// Collects one batch's messages and counts. Every message goes to the sink as one line of text,
/// without a line end, beginning with the item it concerns ("line 3: ..."); the front end adds its
/// prefix and line end. Not shared between threads: one report per batch.
class batch_report {
 public:
  using message_sink = std::function<void(const std::u16string& message)>;

  /// sink may be empty: then only the counts are kept.
  explicit batch_report(message_sink sink);

  /// The input item `item` was not valid `encoding` (e.g. u"UTF-8"); its bad
  /// bytes were read as U+FFFD. With `hint_gb18030` the first such message also says that a file
  /// saved by a Chinese Windows program is read with --encoding gb18030.
  void bad_encoding(const batch_item& item, std::u16string_view encoding, bool hint_gb18030);

  /// Counts the result of numbering `name` (the name as read) at `item`, and says why it has no
  /// number (no_number_reason), which characters preparation removed (removed_characters_text) and,
  /// the first time for its surname, that a polyphonic surname took its first reading and which
  /// readings it had.
  void add(const batch_item& item, const std::u16string& name, const number_result& result);

  const batch_counts& counts() const { return m_counts; }

  /// One line: "7 names, 4 numbered, 3 empty, 1 defaulted reading", followed by ", 2 lines not
  /// valid in their encoding" when there were such lines.
  std::u16string summary() const;

 private:
  void say(const batch_item& item, std::u16string_view text);

  message_sink m_sink;
  batch_counts m_counts;
  bool m_hinted = false;
  std::set<std::u16string> m_defaulted_surnames;
};

/// Why `result` (of numbering `name` as read) has no number, as every front end says it (the batches
/// after "no number: ", the service in its answer, the page): the name is empty; the statement of
/// responsibility “…” names no author; “abc” has no Chinese character (U+4E00..U+9FA5) left after
/// preparation; no split of “白阿” hits a surname and segment in the author number table (see its
/// process text); or, over batch_length_limit, texts::over_limit_in_batch() (over typed_length_limit
/// as typed, texts::over_typed_limit_in_batch()). Empty when it has one.
std::u16string no_number_reason(const std::u16string& name, const number_result& result);

/// What preparation removed from the name without a word, when it removed Latin letters or
/// characters outside U+4E00..U+9FA5 and left a name to number: removed from “IBM中国公司” before
/// numbering: Latin letters “IBM”, characters outside U+4E00..U+9FA5 “䶮”. Empty otherwise.
std::u16string removed_characters_text(const std::u16string& name, const number_result& result);

/// The readings of a question as messages list them: "ceng2, zeng1".
std::u16string readings_text(const std::vector<std::u16string>& readings);

/// A hint that named none of the surname's readings, as the record and sheet commands report it
/// (after "record 3 ...: "): the reading hint "xx ming" names none of the readings of 乐 (le4, yue4);
/// took le4.
std::u16string unmatched_hint_text(const hint_outcome& hint, const number_result& result);

/// The same for a batch reading of zzh (--reading, --readings), after "line 3: ": the reading ceng3
/// is not one of 曾's (ceng2, zeng1); took ceng2.
std::u16string unmatched_reading_text(const hint_outcome& hint, const number_result& result);

}  // namespace zzh
