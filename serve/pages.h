// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the service serves besides answers: the OpenAPI description of its API, the plain form that
// "/" shows when the browser page has not been built, and the built page (one self-contained HTML
// file), read into memory once at start so that no request path ever names a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zzh::serve {

/// The OpenAPI 3 description of the API (JSON).
std::string_view openapi_json();

/// The plain HTML form that numbers names through the API.
std::string_view form_page_html();

/// The bytes of the built browser page (one self-contained HTML file), read once; std::nullopt
/// when `file` is empty, missing or larger than `max_bytes`.
std::optional<std::string> load_page(const std::filesystem::path& file, std::size_t max_bytes = 64u << 20);

}  // namespace zzh::serve
