// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What a record or sheet run says about one of its items, for the front end to show: where the
// item is and what became of it. The front end adds its own prefix and line end ("zzh: ...").
#pragma once

#include <functional>
#include <string>

namespace zzh {

struct report_item {
  std::string where;  // "record 3 at byte 512 (001 X)", "row 4"
  std::string what;   // "damaged (leader too short); written unchanged"
};

/// Takes each item in the order of the records or rows; an empty one drops them.
using report_sink = std::function<void(const report_item& item)>;

}  // namespace zzh
