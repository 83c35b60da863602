// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Names of sheet rows numbered ahead of a run, on other threads, each with its own session (zzh
// sheet --jobs; zzh marc numbers on its own threads as it reads): a run given them takes each
// name's answer from them, in its own order, instead of numbering it, so that everything it writes
// and says is what it says on one thread.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/reading_hints.h"
#include "engine/session.h"

namespace zzh {

/// One name of a run: the record's position or the row's index, the name and its pinyin hint.
struct run_name {
  std::size_t key = 0;
  std::string text;
  std::string pinyin;
};

/// A name numbered ahead: the result (its process text may be left out) and what the hints did.
struct name_answer {
  number_result result;
  hint_outcome hint;
};

/// Answers by record position or row index.
using name_answers = std::unordered_map<std::size_t, name_answer>;

}  // namespace zzh
