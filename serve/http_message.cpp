// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/http_message.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>
#include <charconv>
#include <string_view>

#include "serve/number_api.h"

namespace zzh::serve {

namespace http = boost::beast::http;

namespace {

// Spaces and tabs are the optional white space that HTTP allows around a field value. The result
// is a view into the caller's text, so it lives only as long as that text; a text of nothing but
// blanks gives an empty view.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Folds only the ASCII letters, whatever the locale. The sizes are compared first, which keeps
// b[i] within b.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && equals_ignoring_case(text.substr(0, start.size()), start);
}

// The scheme of an absolute URL the service answers for ("http://", "https://"), or 0.
std::size_t scheme_length(std::string_view target) {
  for (const std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (starts_with_ignoring_case(target, scheme)) return scheme.size();
  return 0;
}

}  // namespace

// The caller keeps `scanned` between calls, 0 for a new request, and `received` must start at the
// same first byte each time. For "GET / HTTP/1.1\r\n\r\n" the first line feed is at 15, a CR at 16
// and a line feed at 17, so end is 18.
header_scan scan_header(std::string_view received, std::size_t& scanned) {
  header_scan scan;
  for (std::size_t at = received.find('\n', scanned); at != std::string_view::npos;
       at = received.find('\n', at + 1)) {
    if (at == 0 || received[at - 1] != '\r') {
      scan.refused = refusal{400, "each line of a request ends with CR LF, not with a line feed alone"};
      return scan;
    }
    // The line after this one decides: it may not have come yet.
    if (at + 1 >= received.size()) break;
    const char next = received[at + 1];
    if (next == ' ' || next == '\t') {
      scan.refused =
          refusal{400, "a header field may not go on over a line that begins with a space or a tab"};
      return scan;
    }
    // A CR here begins the empty line only if a line feed follows. With the CR as the last byte
    // received, the loop stops before `scanned` moves, so the pair is judged whole next time.
    if (next == '\r') {
      if (at + 2 >= received.size()) break;
      if (received[at + 2] == '\n') {
        scan.end = at + 3;
        return scan;
      }
    }
    scanned = at + 1;
  }
  // A line end whose next line has not come is found again by the next call.
  return scan;
}

std::string_view origin_form(std::string_view target) {
  const std::size_t scheme = scheme_length(target);
  if (scheme == 0) return target == "*" ? std::string_view() : target;
  const std::string_view rest = target.substr(scheme);
  const auto path = rest.find_first_of("/?");
  return path == std::string_view::npos ? std::string_view() : rest.substr(path);
}

// The first check that fails decides the answer: an HTTP/1.1 PUT without a Host field gets 501,
// not 400.
std::optional<refusal> check_header(const http_request_header& header, std::size_t max_body) {
  if (header.version() != 10 && header.version() != 11)
    return refusal{505, "the HTTP version is not supported: use HTTP/1.1"};
  // A method name Beast does not know reads as verb::unknown, so it is refused with the known ones
  // not listed here.
  const http::verb method = header.method();
  if (method != http::verb::get && method != http::verb::head && method != http::verb::post &&
      method != http::verb::options)
    return refusal{501, "the method is not one the service has: use GET, HEAD, POST or OPTIONS"};
  // A proxy and this server could take two Host fields for different services.
  const auto hosts = header.count(http::field::host);
  // Two hosts in one field too: a list is what a proxy may make of two Host fields.
  if (hosts > 1 || trimmed(header[http::field::host]).find_first_of(", \t") != std::string_view::npos)
    return refusal{400, "a request may have one Host field"};
  if (hosts == 0 && header.version() == 11) return refusal{400, "an HTTP/1.1 request must have a Host field"};
  const std::string_view target = header.target();
  const bool path = !target.empty() && target.front() == '/';
  if (!path && scheme_length(target) == 0 && !(target == "*" && method == http::verb::options))
    return refusal{400, "the request target must be a path (/api/v1/...) or an absolute http URL"};
  // Two lengths, or a length beside a coding, let a proxy and this server split a stream into
  // different requests.
  const auto lengths = header.count(http::field::content_length);
  const auto codings = header.count(http::field::transfer_encoding);
  if (lengths > 1) return refusal{400, "a request may have one Content-Length"};
  if (codings > 0) {
    if (lengths > 0)
      return refusal{400, "a request may have a Content-Length or a Transfer-Encoding, not both"};
    if (header.version() == 10) return refusal{400, "an HTTP/1.0 request has no Transfer-Encoding"};
    // The whole value is compared, so "gzip, chunked" in a single field is refused too.
    if (codings > 1 || !equals_ignoring_case(trimmed(header[http::field::transfer_encoding]), "chunked"))
      return refusal{501, "the only Transfer-Encoding understood is chunked"};
  }
  if (lengths == 1) {
    const std::string_view text = trimmed(header[http::field::content_length]);
    std::uint64_t length = 0;
    // from_chars takes no sign or leading blank for an unsigned number, and reports a value beyond
    // 64 bits through ec. Comparing end with the end of the text refuses "12a" and "5, 5", where
    // reading stops early.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
      return refusal{400, "the Content-Length is not a number"};
    // A length equal to max_body passes. A chunked body declares no length, so this test does not
    // bound it.
    if (length > max_body) return refusal{413, "the request body is too large"};
  }
  return std::nullopt;
}

// header_done tells which limit a full buffer stands for, since buffer_overflow itself does not
// say whether header or body was being read.
std::optional<refusal> refusal_for(const boost::system::error_code& error, bool header_done) {
  if (error == http::error::end_of_stream || error == http::error::partial_message ||
      error == boost::beast::errc::connection_reset || error == boost::asio::error::eof)
    return std::nullopt;
  if (error == http::error::header_limit) return refusal{431, "the request's header fields are too large"};
  if (error == http::error::body_limit) return refusal{413, "the request body is too large"};
  if (error == http::error::buffer_overflow)
    return header_done ? refusal{413, "the request body is too large"}
                       : refusal{431, "the request's header fields are too large"};
  if (error == http::error::bad_content_length)
    return refusal{400, "a request may have one Content-Length, a number"};
  if (error == http::error::bad_transfer_encoding)
    return refusal{400, "a request may have a Content-Length or a Transfer-Encoding, not both"};
  if (error == http::error::bad_version)
    return refusal{505, "the HTTP version is not supported: use HTTP/1.1"};
  // Any error not named above ends here, so one that needs another status must be tested earlier.
  return refusal{400, "bad request"};
}

// Leaves Content-Length alone: call prepare_payload() once the body is final, as refusal_response
// does.
void set_answer(http_response& res, int status, std::string body, const char* content_type) {
  res.result(static_cast<unsigned>(status));
  res.set(http::field::content_type, content_type);
  res.body() = std::move(body);
}

http_response refusal_response(const refusal& refused, unsigned version) {
  http_response res;
  // A request refused for its version still needs an answer in one the service speaks: 10 stays
  // 10, anything else, such as 20, becomes 11.
  res.version(version == 10 ? 10 : 11);
  set_answer(res, refused.status, api_error{refused.status, refused.message, {}, {}}.json(),
             "application/json");
  // Must come after version(), which decides how closing is expressed: HTTP/1.1 needs "Connection:
  // close", while HTTP/1.0 closes by default.
  res.keep_alive(false);
  // Takes Content-Length from the body, so the body must be set by now.
  res.prepare_payload();
  return res;
}

}  // namespace zzh::serve
