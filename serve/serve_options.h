// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's options and limits: the address, what the listener holds each connection to
// (serve/http_listener.h) and what the request handler allows (serve/request_handler.h). The
// benchmark's fixed-body server takes the same, so that it compares the numbering and nothing else.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zzh::serve {

struct serve_options {
  std::string host = "127.0.0.1";
  int port = 8080;  // 0: a free port that the system picks
  /// Connections open at once; more wait in the system's queue until one closes.
  std::size_t max_connections = 1024;
  /// Origins whose pages may call the API from a browser ("*": any); empty: none.
  std::vector<std::string> allowed_origins;
  std::size_t max_body = 1u << 20;  // bytes in one request body, chunked or not
  std::size_t max_names = 1000;     // names in one batch request
  /// Bytes of the request line and header fields together.
  std::size_t max_header = 16u << 10;
  /// Bytes that the answer to one request may take at most, as answer_bound reckons it before any
  /// name is numbered.
  std::size_t max_answer = 16u << 20;
  /// Bytes that the bodies and answers of every request in flight may hold together; a request
  /// that would go over it is asked to come again (503).
  std::size_t memory_budget = 48u << 20;
  /// Seconds an idle kept-alive connection may wait for its next request, a request may take from
  /// its first byte to its last, and an answer may take to be sent, before the connection is closed.
  int timeout_seconds = 5;
  /// Whether POST /api/v1/reload reloads (from this machine only); SIGHUP always does.
  bool allow_reload = false;
  /// The built browser page (zzh.html), served at "/"; when it is not there, "/" serves the
  /// built-in form.
  std::filesystem::path page_file;
};

/// Requests one kept-alive connection may carry before it is closed (so that load spreads again
/// across the instances behind a proxy).
inline constexpr std::size_t keep_alive_requests = 1000;

/// Reads "HOST:PORT" or "[IPV6]:PORT" (PORT 0 to 65535) into host and port; false when malformed.
bool parse_listen(std::string_view listen, std::string& host, int& port);

}  // namespace zzh::serve
