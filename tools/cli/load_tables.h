// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Loading the two reference tables for a batch run, the way the window's start-up does: decode the
// container "wincon.dll" into a private temporary file, load it and "chinaword.txt", delete the file.
#pragma once

#include <filesystem>
#include <ostream>

#include "data/reference_table.h"

namespace zzh::cli {

struct loaded_tables {
  reference_table zzhmk{dw_zzhmb_sele()};
  reference_table pyk{d_chinaword()};
};

/// Loads DIR/"wincon.dll" and DIR/"chinaword.txt" into tables. Every message the window would show
/// goes to err as "zzh: text". False when the data cannot be used: "wincon.dll" missing, or a table
/// with no rows after loading. The temporary file is created exclusively in the system's temporary
/// folder and removed before returning, whatever happened.
bool load_tables(const std::filesystem::path& dir, loaded_tables& tables, std::ostream& err);

}  // namespace zzh::cli
