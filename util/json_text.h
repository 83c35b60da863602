// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// JSON text written straight into an answer, without building a document first: one string value
// at a time, escaped byte for byte as nlohmann::json's dump() escapes it, so that answers written
// either way are the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zzh {

/// Appends text to out as a JSON string, quotes included: `"` and `\` get a backslash, the control
/// characters U+0000..U+001F are written \b, \t, \n, \f, \r or \u00xx (lowercase hex), and every
/// other byte (DEL and all of UTF-8 past ASCII) goes out as it is. text must be valid UTF-8; an empty
/// text gives "".
void append_json_string(std::string& out, std::string_view text);

/// The bytes append_json_string writes for text, without its quotes.
std::size_t json_string_size(std::string_view text);

}  // namespace zzh
