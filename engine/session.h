// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The session, through which every front end numbers (the window, zzh and its batch commands, the
// service, the browser page): one name at a time over loaded tables (table_loading.h), prepared once
// (name_preparation.h) and numbered with its process text; the display form of the process text;
// and the limits of a name's length.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_preparation.h"
#include "engine/pinyin_chooser.h"

namespace zzh {

class loaded_tables;
class reference_table;

/// The window's name field (and the page's) takes at most this many UTF-16 code units.
inline constexpr std::size_t name_entry_limit = 100;

/// A batch numbers a name whole up to this many Chinese characters after preparation (ten times what
/// the window's entry takes). The search writes one process line per split, each holding the whole
/// name, so the process text grows with the square of the length; longer names are not numbered.
inline constexpr std::size_t batch_length_limit = 10 * name_entry_limit;

/// A batch refuses a name longer than this many UTF-16 code units as typed, before preparing it, as
/// it refuses one over batch_length_limit: preparation takes several copies of the name, and no name
/// that comes out at most batch_length_limit long needs a thousand times as much around it. Lines
/// are cut at typed_line_limit bytes while they are read, which is more than this in any encoding.
inline constexpr std::size_t typed_length_limit = 1024 * batch_length_limit;
/// A line of more bytes than this is longer than typed_length_limit in UTF-8 and GB18030 alike (a
/// UTF-16 code unit takes at most four bytes of either), also when the character it is cut in is
/// left out.
inline constexpr std::size_t typed_line_limit = 4 * typed_length_limit + 4;

/// A name of a batch, prepared once before it is numbered: a front end asks it whether its text
/// gives a name to number, then hands it on to session::number_in_batch. A text longer than
/// typed_length_limit as typed is not prepared (too_long), so that only its length is paid for.
struct batch_name {
  prepared_name preparation;
  bool too_long = false;
  /// Whether the batch numbers it: its prepared text holds a Chinese character, or it is too long to
  /// tell (the batch then refuses it as over the limit).
  bool gives_name() const { return too_long || !preparation.prepared.empty(); }
};

/// Prepares text of a batch as batch_name says, into `into` (its texts keep their buffers).
void prepare_batch_name(std::u16string_view text, name_form form, batch_name& into);

/// The answer for one name.
struct number_result {
  std::u16string number;   // the author number, or empty
  std::u16string process;  // the engine's process text, every line ended by LF
  /// The name as preparation left it (prepare_name): of a statement of responsibility its first
  /// author's heading (empty when it names none), which was numbered in its place, and what was
  /// dropped around it; the annotations dropped; what was removed without a word (Latin letters,
  /// characters outside U+4E00..U+9FA5); and the prepared text (empty: no Chinese character left).
  prepared_name preparation;
  /// The last polyphonic surname put to the chooser (empty when none was) and its readings in the
  /// order listed.
  std::u16string surname;
  std::vector<std::u16string> readings;
  /// The chooser's answer: chosen (a reading) or defaulted (no answer: the usual reading, else the
  /// table's first).
  enum class choice { none, chosen, defaulted };
  choice reading_choice = choice::none;
  /// Defaulted to the surname's usual reading (not merely the first listed).
  bool usual = false;
  std::u16string reading;  // the reading the engine went on with
  /// Refused by batch_length_limit: number and process are empty, and so are the preparation's
  /// removed characters.
  bool over_limit = false;
  /// Refused so because it was over typed_length_limit as typed, before any preparation.
  bool over_typed_limit = false;
};

/// One numbering context over shared tables: it keeps the author number table's condition state
/// between calls (as the rules do) in its own light view, so each thread or request uses its own
/// session. Creating one costs no copy of the rows.
class session {
 public:
  explicit session(std::shared_ptr<const loaded_tables> tables);
  ~session();
  session(session&&) noexcept;
  session& operator=(session&&) noexcept;

  /// Prepares the name once and numbers it exactly as the window does (number_author_name), asking
  /// chooser for a polyphonic surname (empty: the first reading).
  number_result number(const std::u16string& name, const question_chooser& chooser = {});
  /// The same for a batch: a name over typed_length_limit as typed, or over batch_length_limit after
  /// preparation, is refused (over_limit) and not numbered.
  number_result number_in_batch(const std::u16string& name, const question_chooser& chooser = {},
                                name_form form = name_form::name);
  /// The same into a result the caller keeps from one name to the next: every part of it is set
  /// again, and its texts keep their buffers, so that a batch does not allocate a process text for
  /// each name it numbers.
  void number_in_batch(const std::u16string& name, const question_chooser& chooser, number_result& into,
                       name_form form = name_form::name);
  /// The same for a name the front end has prepared already (prepare_batch_name): its preparation
  /// moves into `into`, and `name` takes the buffers `into` held.
  void number_in_batch(batch_name& name, const question_chooser& chooser, number_result& into);

  const loaded_tables& tables() const { return *m_tables; }
  const std::shared_ptr<const loaded_tables>& shared_tables() const { return m_tables; }

 private:
  void number_prepared(const question_chooser& chooser, number_result& into);

  std::shared_ptr<const loaded_tables> m_tables;
  std::unique_ptr<reference_table> m_author_table;  // this session's view of the author number table
  answered_question m_asked;                        // the last name's last question, kept for its buffers
  batch_name m_name;                                // a batch's name as it is prepared, kept for its buffers
};

/// The display form of a process text, as the window and the page show it: every line feed becomes
/// U+001D, every U+001D then CR LF and two ideographic spaces, and two ideographic spaces go first.
/// An empty text gives two ideographic spaces.
std::u16string display_process_text(const std::u16string& process);

}  // namespace zzh
