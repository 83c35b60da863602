// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The pieces that the record and sheet summaries share: what became of the names, and how their
// polyphonic surnames' readings were settled.
#pragma once

#include <string>

#include "util/text_utils.h"

namespace zzh {

/// ", 3 numbered, 1 kept, 0 without name, 2 without number".
inline std::string outcome_counts_text(long numbered, long kept, long without_name,
                                       long without_number) {
  return ", " + std::to_string(numbered) + " numbered, " + std::to_string(kept) + " kept, " +
         std::to_string(without_name) + " without name, " + std::to_string(without_number) +
         " without number";
}

/// ", 2 defaulted readings" and ", 1 hint naming no reading", each only when there were any.
inline std::string reading_counts_text(long defaulted, long hint_unmatched) {
  std::string text;
  if (defaulted > 0) text += ", " + count_text(defaulted, "defaulted reading", "defaulted readings");
  if (hint_unmatched > 0)
    text += ", " + count_text(hint_unmatched, "hint naming no reading", "hints naming no reading");
  return text;
}

}  // namespace zzh
