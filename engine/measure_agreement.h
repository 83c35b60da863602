// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The measuring of table learning: the records numbered with the learned table as the engine
// numbers a batch, and compared with the numbers the catalogue gives them.
#pragma once

#include <vector>

#include "data/reference_table.h"
#include "engine/learn_author_table.h"
#include "engine/reading_hints.h"

namespace zzh {

/// Numbers the records with `learned_table` (a checked table's plain rows, all visible) as the engine
/// does for a batch (a polyphonic surname takes its reading in `usual`, else its first) and fills in
/// result's agreement counts, the entries' agreeing counts and the disagreements.
void measure_agreement(const std::vector<catalogue_record>& records, const reference_table& learned_table,
                       const reference_table& dictionary, const learning_options& options,
                       learning_result& result, const learning_progress& progress = {},
                       const reading_hints* usual = nullptr);

}  // namespace zzh
