// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The pieces that the record and sheet summaries share: what became of the names, and how their
// polyphonic surnames' readings were settled.
#pragma once

#include <string>

#include "util/text_utils.h"

namespace zzh {

/// ", 3 numbered, 1 kept, 0 without name, 2 without number".
inline std::string outcome_counts_text(long ll_numbered, long ll_kept, long ll_without_name,
                                       long ll_without_number) {
  return ", " + std::to_string(ll_numbered) + " numbered, " + std::to_string(ll_kept) + " kept, " +
         std::to_string(ll_without_name) + " without name, " + std::to_string(ll_without_number) +
         " without number";
}

/// ", 2 defaulted readings" and ", 1 hint naming no reading", each only when there were any.
inline std::string reading_counts_text(long ll_defaulted, long ll_hint_unmatched) {
  std::string ls_text;
  if (ll_defaulted > 0) ls_text += ", " + count_text(ll_defaulted, "defaulted reading", "defaulted readings");
  if (ll_hint_unmatched > 0)
    ls_text += ", " + count_text(ll_hint_unmatched, "hint naming no reading", "hints naming no reading");
  return ls_text;
}

}  // namespace zzh
