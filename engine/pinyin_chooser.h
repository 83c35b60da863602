// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The pronunciation chooser seam: how the engine asks the user for the reading of a polyphonic
// surname. The engine hands the chooser a typed question, the surname, its readings in the order
// the table lists them and the usual reading to preselect, looked up once; the front end's chooser
// (the window's dialog, the page, the service, a batch's hints) answers it. A batch run without
// hints passes nothing, which answers with the empty text (the engine then takes the surname's usual
// reading, else the table's first, and says so).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zzh {

/// The question about a polyphonic surname: the surname and its readings in the order listed.
struct reading_question {
  std::u16string surname;
  std::vector<std::u16string> readings;
  /// The position in readings of the reading a chooser preselects and the engine takes without an
  /// answer: the usual reading of the surname (usual_readings.txt beside the tables), else the first
  /// (0).
  std::size_t usual_reading_index = 0;
  /// Where that reading comes from: nowhere (the first is preselected), the surname's usual reading,
  /// or the readings listed for the whole name (宓子贱 fu2), which answer for that name alone as a
  /// hint does and are no default for its surname.
  enum class usual_source { none, surname, whole_name };
  usual_source usual_from = usual_source::none;
  bool operator==(const reading_question&) const = default;
};

/// A chooser: gets the question and returns the chosen reading exactly as listed, or the empty text
/// for no choice. An empty std::function means "no choice" for every question.
using question_chooser = std::function<std::u16string(const reading_question& question)>;

/// The last question the engine put about a polyphonic surname while it numbered one name, and the
/// chooser's answer (empty: none, or no chooser), for the front end to report.
struct answered_question {
  bool asked = false;  // a polyphonic surname was met: question and answer are set
  reading_question question;
  std::u16string answer;
};

}  // namespace zzh
