// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// A record or sheet run's report items as the tests read them: one "where: what" line each.
#pragma once

#include <sstream>

#include "records/commands/report_item.h"

namespace zzh::test {

/// A report sink that writes each item into lines as "where: what" and a line feed.
inline report_sink lines_into(std::ostringstream& lines) {
  return [&lines](const report_item& item) { lines << item.where << ": " << item.what << '\n'; };
}

}  // namespace zzh::test
