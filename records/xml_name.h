// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// XML element names as MARCXML and the sheets of an XLSX file write them, with or without a
// namespace prefix.
#pragma once

#include <string_view>

namespace zzh {

/// The name after its namespace prefix ("marc:record" -> "record"); a name without one as it is.
inline std::string_view local_name(std::string_view as_name) {
  const auto li_colon = as_name.find(':');
  return li_colon == std::string_view::npos ? as_name : as_name.substr(li_colon + 1);
}

}  // namespace zzh
