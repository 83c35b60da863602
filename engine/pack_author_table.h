// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The two forms of an author number table: the human form (checked by check_author_table, main
// numbers in plain decimal) and the plain table that a container "wincon.dll" carries (main numbers
// stored in the encoded form that the engine decodes). Packing a checked table gives a container,
// behind the decoy of `zzh table build` or the shipped table's; the command-line tool writes it to a
// file, the browser page loads it, and zzh-pack makes the shipped one. Export goes back.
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

/// The human form (header line, then one row per line, main numbers decoded) of a container's plain
/// table, as `zzh table export` writes it. Checking it and packing it again gives the same plain
/// table.
std::u16string human_form_of(std::u16string_view plain);

}  // namespace zzh
