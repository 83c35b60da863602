// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Numbering an ISO 2709 record in place: the one field's data, its directory entry, the following
// start positions, the base address and the record length change; every other byte of the record
// is copied.
#pragma once

#include <string>
#include <vector>

#include "records/formats/marc_record.h"

namespace zzh {

/// The ISO 2709 record record.raw with the edits made at the directory level (edits of kind replace
/// and insert first, at most one add_field last). Empty, with `error` set, when the record's
/// directory does not match its fields or a length would no longer fit its directory or leader.
std::string edit_iso2709(const marc_record& record, const std::vector<marc_edit>& edits,
                         std::string& error);

}  // namespace zzh
