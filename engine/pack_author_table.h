// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Packing a library's own author number table, once checked in its human form, into the container
// "wincon.dll": the main numbers stored in the encoded form that the engine decodes, behind the decoy
// of `zzh table build`. The command-line tool writes the result to a file; the browser page loads it.
#pragma once

#include <string>
#include <string_view>

#include "engine/check_author_table.h"

namespace zzh {

/// The decoy placed in front of the marker of a container built from a library's own table.
inline constexpr std::u16string_view own_table_decoy = u"Author number table packed by zzh table build.\n";

/// The plain table of `table`'s rows in order, one line each: word, reading, segment, encoded stored_number,
/// subdivision_table. `table` must have passed the check (no problems); a table without rows gives no lines.
std::u16string plain_author_table(const checked_author_table& table);

/// The container bytes that carry the plain table of `table` behind `decoy` (the shipped table
/// has a decoy of its own).
std::string pack_author_table(const checked_author_table& table, std::u16string_view decoy = own_table_decoy);

}  // namespace zzh
