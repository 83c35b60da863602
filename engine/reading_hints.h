// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Reading hints for polyphonic surnames in a batch: the pinyin a record or sheet row gives for its
// own name (CNMARC $9, a pinyin column) and the readings a cataloguer sets for the whole batch
// (--reading 翟=zhai2, --readings FILE). They reach the engine only as answers of the pronunciation
// chooser, so a hinted number and its process text are exactly those of a user picking that reading
// in the window; a hint that names none of the listed readings answers nothing (the first reading).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/pinyin_chooser.h"

namespace zzh {

/// Surname -> reading for a whole batch.
class reading_hints {
 public:
  /// Adds one "surname=reading" pair (UTF-8, e.g. "翟=zhai2"; spaces around either side are
  /// dropped; a later pair for the same surname replaces the earlier). False with `error` set when
  /// the pair has no '=' or an empty side.
  bool add(std::string_view pair, std::string& error);
  /// Adds one pair per line of a UTF-8 file (byte-order mark, blank lines and lines starting with '#'
  /// skipped). False with "FILE:LINE: reason" in `error` on a malformed line or an unreadable file.
  bool add_file(const std::filesystem::path& file, std::string& error);
  /// The same for the bytes of such a file; `label` names it in the error ("LABEL:LINE: reason").
  bool add_text(std::string_view bytes, const std::string& label, std::string& error);
  /// The reading set for the surname, or nullptr.
  const std::u16string* find(const std::u16string& surname) const;
  bool empty() const { return m_readings.empty(); }
  std::size_t size() const { return m_readings.size(); }

 private:
  std::unordered_map<std::u16string, std::u16string> m_readings;
};

/// The reading of the list that the hint names, or the empty text when it names none. Letters
/// compare without case, and ü, "u:" and "v" are one letter; a hint with a tone digit must match the
/// tone, a hint without one matches the reading without its tones ("zhai" names "zhai2").
std::u16string match_reading(const std::vector<std::u16string>& readings, std::u16string_view hint);

/// The syllables that `usual` sets for a whole name ("金日磾=jin1 mi4 di1": one per character,
/// separated by spaces), or an empty list when it sets none of the name's length.
std::vector<std::u16string> whole_name_syllables(std::u16string_view whole_name, const reading_hints* usual);

/// The position in question.readings of the reading that `usual` sets for the question's surname
/// (matched as match_reading matches a hint): the surname's syllables of the whole name
/// `whole_name` (the surname and its given name) when `usual` lists that name, else the surname's
/// own usual reading; std::nullopt when it sets none that is listed.
std::optional<std::size_t> usual_reading_index(const reading_question& question, const reading_hints* usual,
                                               std::u16string_view whole_name = {});

/// The part of a whole name's pinyin ("zhai san", "Ou-yang Xiu", "zhai2san1") that reads its first
/// `chars` characters: the first `chars` syllables joined ("ouyang"). Syllables are separated by
/// anything but letters and tone digits, and a tone digit ends a syllable. Empty pinyin gives "".
std::u16string surname_pinyin(std::u16string_view pinyin, std::size_t chars);

/// What the hints did for one name.
struct hint_outcome {
  /// A hint was there (the name's own pinyin, or a batch reading for the surname) but named none of
  /// the surname's readings, so the engine took the first one. hint holds that hint.
  bool unmatched = false;
  std::u16string hint;
};

/// A chooser answering from the name's own pinyin (empty: none), then from the batch's readings
/// (nullptr: none). Each question resets outcome and records an unmatched hint in it.
question_chooser hint_chooser(std::u16string pinyin, const reading_hints* hints, hint_outcome& outcome);

}  // namespace zzh
