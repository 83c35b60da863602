// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's HTTP messages (Boost.Beast's, with the body as a string), what the connection knows of
// a request besides its message, and what is decided about a request before any route sees it: the
// lines of its header as they arrive (each ended by CR LF, none folded onto the next), the header
// checks that keep parsing strict (one Content-Length, a number; no transfer coding but chunked;
// HTTP/1.0 or 1.1 with one Host; a method the service has; a target that is a path or an absolute
// URL), the status of each parse error, and the JSON error answer that ends a connection.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/system/error_code.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "serve/memory_budget.h"

namespace zzh::serve {

using http_request = boost::beast::http::request<boost::beast::http::string_body>;
using http_response = boost::beast::http::response<boost::beast::http::string_body>;
/// A request's start line and header fields, whatever holds its body.
using http_request_header = boost::beast::http::request_header<>;

/// What the connection knows of a request besides its message.
struct request_context {
  /// The peer's address as the system gives it ("127.0.0.1", "::1").
  std::string remote_address;
  /// The request's share of the memory budget, which numbering grows before it begins (null: no
  /// budget).
  budget_share* share = nullptr;
  /// The address and port of the service that the connection reached ("127.0.0.1", 8080), which make
  /// its own origin.
  std::string local_address;
  unsigned short local_port = 0;
};

/// A request refused before it reaches a route: its status and why.
struct refusal {
  int status = 400;
  std::string message;
};

/// How far the header of a request has come in the bytes received from its first byte on.
struct header_scan {
  /// Bytes of the request line and the header fields with the empty line that ends them; 0 while
  /// that line has not come.
  std::size_t end = 0;
  /// Set for a line ended by a line feed alone or a field line that begins with a space or a tab (a
  /// field folded onto the next line, obs-fold): both 400, since a proxy may read such a header
  /// otherwise.
  std::optional<refusal> refused;
};

/// Reads the lines of `received` from `scanned` on (what an earlier call looked at already, which
/// this call moves on) up to the empty line that ends the header.
header_scan scan_header(std::string_view received, std::size_t& scanned);

/// What the header of a request (read, body not yet) gives no answer to: an HTTP version other than
/// 1.0 and 1.1 (505); a method other than GET, HEAD, POST and OPTIONS (501); an HTTP/1.1 request
/// without a Host field or with two, or any request with two (400); a target that is neither a path
/// ("/...") nor an absolute http or https URL, nor "*" for OPTIONS (400); more than one
/// Content-Length, a Transfer-Encoding other than one "chunked" (501) or beside a Content-Length, or
/// a Content-Length over max_body (413). Empty when the body may be read.
std::optional<refusal> check_header(const http_request_header& header, std::size_t max_body);

/// The path and query of a request target: the target itself for a path, the part after the
/// authority for an absolute URL ("http://host:8080/api/v1/health?x" gives "/api/v1/health?x"; no
/// path gives ""), and "" for "*".
std::string_view origin_form(std::string_view target);

/// The refusal for an error of the request parser: 431 for header fields over the limit, 413 for a
/// body over it, 400 for anything malformed. Empty for a client that went away (nothing to answer).
std::optional<refusal> refusal_for(const boost::system::error_code& error, bool header_done);

/// The JSON answer {"error": message} with status, which closes the connection.
http_response refusal_response(const refusal& refused, unsigned version);

/// Sets res to status with body as content_type.
void set_answer(http_response& res, int status, std::string body, const char* content_type);

}  // namespace zzh::serve
