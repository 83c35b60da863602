// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh sheet --jobs: the names of a sheet's rows numbered ahead on several threads, so that the run
// itself only takes their answers in its own order.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/reading_hints.h"
#include "engine/session.h"
#include "records/name_answers.h"

namespace zzh::cli {

/// The answers to names: each numbered with its pinyin hint and the batch's hints (nullptr: none),
/// on `jobs` threads with a session each over tables, keyed as the names are.
name_answers number_names_in_parallel(const std::vector<run_name>& names,
                                      const std::shared_ptr<const loaded_tables>& tables,
                                      const reading_hints* hints, std::size_t jobs);

}  // namespace zzh::cli
