// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// XML element names as MARCXML and the sheets of an XLSX file write them, with or without a
// namespace prefix.
#pragma once

#include <string_view>

namespace zzh {

/// The name after its namespace prefix ("marc:record" -> "record"); a name without one as it is.
inline std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace zzh
