// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Packing a library's own author number table, once checked in its human form, into the container
// "wincon.dll": the main numbers stored in the encoded form that the engine decodes, behind the decoy
// of `zzh table build`. The command-line tool writes the result to a file; the browser page loads it.
#pragma once

#include <string>
#include <string_view>

#include "data/check_author_table.h"

namespace zzh {

/// The decoy placed in front of the marker of a container built from a library's own table.
inline constexpr std::u16string_view own_table_decoy = u"Author number table packed by zzh table build.\n";

/// The container bytes that carry ao_table's rows (s_word, s_py, s_sc, encoded l_no, l_ff) in order.
/// ao_table must have passed the check (no problems); a table without rows gives a container of no
/// rows.
std::string pack_author_table(const checked_author_table& ao_table);

}  // namespace zzh
