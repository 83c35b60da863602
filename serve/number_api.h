// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's requests and answers, apart from HTTP: reading the names of a request (a query's
// name and reading, or a JSON array of names or of {"name", "reading"} objects), numbering each
// through a session, and the JSON that answers it: {"name", "number", "process", "readings",
// "reason"}, where readings lists the polyphonic surname's readings so that a client can ask again
// with one, and reason says why number is empty (no_number_reason; empty with a number). Bad
// input gives an error with an HTTP status and never a number for a different name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"

namespace zzh::serve {

/// One name to number; reading, when not empty, answers the pronunciation chooser.
struct name_request {
  std::string name;     // UTF-8, as the client sent it
  std::string reading;  // UTF-8: one of the readings an earlier answer listed (case and tone optional)
};

/// Why a request cannot be answered: its HTTP status and message, and for a reading that is not the
/// surname's, the surname and the readings it has.
struct api_error {
  int status = 400;
  std::string message;
  std::string surname;
  std::vector<std::string> readings;
  /// {"error": message} and, when there are readings, "surname" and "readings".
  std::string json() const;
};

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool valid_utf8(std::string_view text);

/// Reads the body of a batch: a JSON array whose items are names (strings) or objects with a string
/// "name" and an optional string "reading" (other keys are ignored). False, with error set, for a
/// body that is not UTF-8 or not such an array, an item without a name, or more than `max_names`
/// items (status 413).
bool read_batch(std::string_view body, std::size_t max_names, std::vector<name_request>& items,
                api_error& error);

/// An upper bound of the bytes that answer_name appends for `name` (UTF-8) over `tables`, reckoned
/// before any name is numbered from the prepared name and the table's rows of each of its first
/// parts: a line for each split of the name, each holding the name (so that the text grows with the
/// square of its length), and for each first part that the table holds, its lines (one for each of
/// the surname's segments) with their readings and segments. A name over batch_length_limit, which
/// answer_name refuses, gives the bound of its error.
std::size_t answer_bound(const loaded_tables& tables, std::string_view name);

/// Numbers `request` with `session` and appends its answer object to `json`. False, with error
/// set and nothing appended, when the name or reading is not UTF-8, the name is over
/// batch_length_limit after preparation, or the reading is not one the surname has.
bool answer_name(session& session, const name_request& request, std::string& json, api_error& error);

}  // namespace zzh::serve
