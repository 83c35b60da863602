// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The pronunciation chooser seam: how the engine asks the user for the reading of a polyphonic
// surname. The engine hands the chooser a reading list (reading 1, RS, ..., reading n, RS, surname,
// RS; RS = U+001E), joined and parsed here only; the session parses it once into a typed question
// and hands that to the front end's chooser (the window's dialog, the page, the service, a batch's
// hints). A batch run without hints passes nothing, which answers with the empty text (the engine
// then takes the surname's usual reading, else the table's first, and says so).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zzh {

/// The record separator between the pieces of a reading list.
constexpr char16_t reading_separator = u'\u001E';

/// Takes the reading list (reading 1, RS, ..., reading n, RS, surname, RS) and returns the chosen
/// reading exactly as listed, or the empty text for no choice. An empty std::function means "no
/// choice" for every question.
using pinyin_chooser = std::function<std::u16string(const std::u16string& readings)>;

/// The question a reading list asks: a polyphonic surname and its readings in the order listed.
struct reading_question {
  std::u16string surname;
  std::vector<std::u16string> readings;
  /// The reading a chooser preselects and the engine takes without an answer: the usual reading of
  /// the surname (usual_readings.txt beside the tables), else the first (0).
  std::size_t usual = 0;
  bool operator==(const reading_question&) const = default;
};

/// The reading list of a question, as the engine hands it to the chooser: each reading followed by
/// RS, then the surname followed by RS.
std::u16string reading_list(const reading_question& question);

/// The question of a reading list, read as the chooser reads its parameter: spaces at both ends of
/// the list are ignored; each piece before an RS is a reading (two RS in a row give an empty one),
/// up to the piece before the final RS, which is the surname; a remainder without any RS is taken as
/// the surname, so that a malformed list still ends. A list that is empty (or only spaces) asks
/// nothing: std::nullopt.
std::optional<reading_question> parse_reading_list(std::u16string_view list);

/// A front end's chooser: gets the question and returns the chosen reading exactly as listed, or
/// the empty text for no choice. An empty std::function means "no choice" for every question.
using question_chooser = std::function<std::u16string(const reading_question& question)>;

}  // namespace zzh
