// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the service serves besides answers: the OpenAPI description of its API, the plain form that
// "/" shows when the browser page has not been built, and the browser page's files, read into
// memory once at start so that no request path ever names a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace zzh::serve {

/// The OpenAPI 3 description of the API (JSON).
std::string_view openapi_json();

/// The plain HTML form that numbers names through the API.
std::string_view form_page_html();

/// One file of the browser page.
struct page_file {
  std::string content_type;
  std::string bytes;
};

/// The browser page's files under as_dir by their URL path ("/index.html", "/zzh.wasm", ...; "/"
/// for index.html too), read once. Empty when as_dir holds no index.html. Only regular files are
/// read, at most ll_max_bytes in all (the rest are left out).
std::map<std::string, page_file> load_page(const std::filesystem::path& as_dir,
                                           std::size_t ll_max_bytes = 64u << 20);

}  // namespace zzh::serve
