// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// How long the process text of a name can grow, reckoned before it is numbered from the prepared
// name and the table's rows for each of its possible surnames, so that a front end that must bound
// what it holds (the service, before it numbers a request) need not number the name to know.
#pragma once

#include <cstddef>

#include "engine/name_preparation.h"

namespace zzh {

class loaded_tables;

/// The most bytes the process text of `prepared` can take as UTF-8 written in a JSON string
/// (append_json_string, without the quotes), numbered with `tables`: one line for the annotations
/// dropped, the preparation line, a line for each split, and each split's lines for the rows of its
/// first part (a rare surname's one line as the search writes it). An empty prepared text gives the
/// preparation lines alone. It assumes the name is within batch_length_limit.
std::size_t process_text_bound(const prepared_name& prepared, const loaded_tables& tables);

}  // namespace zzh
