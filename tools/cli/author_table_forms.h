// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The two forms of a library's own author number table that the table commands convert between:
// the human form (checked by check_author_table, main numbers in plain decimal) and the container
// (the plain table, main numbers stored as the engine decodes them).
#pragma once

#include <string>
#include <string_view>

#include "engine/check_author_table.h"

namespace zzh::cli {

/// The container bytes of a checked table, behind the decoy of "zzh table build" (pack_author_table).
std::string container_of(const checked_author_table& table);

/// The human form (header line, then one row per line) of a container's plain table.
std::u16string human_form_of(std::u16string_view plain);

}  // namespace zzh::cli
