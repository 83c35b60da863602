// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's HTTP messages (Boost.Beast's, with the body as a string), what the connection knows of
// a request besides its message, and what is decided about a request before any route sees it: the
// header checks that keep parsing strict (one Content-Length, a number; no transfer coding but
// chunked; HTTP/1.0 or 1.1), the status of each parse error, and the JSON error answer that ends a
// connection.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>
#include <optional>
#include <string>

#include "serve/memory_budget.h"

namespace zzh::serve {

using http_request = boost::beast::http::request<boost::beast::http::string_body>;
using http_response = boost::beast::http::response<boost::beast::http::string_body>;

/// What the connection knows of a request besides its message.
struct request_context {
  /// The peer's address as the system gives it ("127.0.0.1", "::1").
  std::string remote_address;
  /// The request's share of the memory budget, which numbering grows before it begins (null: no
  /// budget).
  budget_share* share = nullptr;
};

/// A request refused before it reaches a route: its status and why.
struct refusal {
  int status = 400;
  std::string message;
};

/// What the header of a request (read, body not yet) gives no answer to: more than one Content-Length,
/// a Transfer-Encoding other than one "chunked" (501) or beside a Content-Length, an HTTP version
/// other than 1.0 and 1.1 (505), or a Content-Length over max_body (413). Empty when the body may be read.
std::optional<refusal> check_header(const http_request& header, std::size_t max_body);

/// The refusal for an error of the request parser: 431 for header fields over the limit, 413 for a
/// body over it, 400 for anything malformed. Empty for a client that went away (nothing to answer).
std::optional<refusal> refusal_for(const boost::system::error_code& error, bool header_done);

/// The JSON answer {"error": message} with status, which closes the connection.
http_response refusal_response(const refusal& refused, unsigned version);

/// Sets res to status with body as content_type.
void set_answer(http_response& res, int status, std::string body, const char* content_type);

}  // namespace zzh::serve
