// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// XML as MARCXML and the sheets of an XLSX file write it: element names with or without a
// namespace prefix, and text put into an element or an attribute.
#pragma once

#include <string>
#include <string_view>

namespace zzh {

/// The name after its namespace prefix ("marc:record" -> "record"); a name without one as it is.
inline std::string_view local_name(std::string_view name) {
  const auto colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

/// Whether an element named `record` in the namespace `uri` ("" for none, or a prefix that no
/// namespace declares) is a MARC record: MARCXML's, MarcXchange's, or one without a namespace. A
/// record of another namespace (an OAI-PMH or SRU response's) wraps records, which are looked for
/// inside it.
inline bool is_marc_record_namespace(std::string_view uri) {
  return uri.empty() || uri == "http://www.loc.gov/MARC21/slim" || uri == "info:lc/xmlns/marcxchange-v1" ||
         uri == "info:lc/xmlns/marcxchange-v2";
}

/// Text escaped for an element's content or a quoted attribute value.
inline std::string xml_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace zzh
