// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/http_message.h"

#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <charconv>
#include <string_view>

#include "serve/number_api.h"

namespace zzh::serve {

namespace http = boost::beast::http;

namespace {

// Strips only spaces and tabs, the whitespace HTTP allows around a field value. The result is a
// view into the caller's text, so it must not outlive the header it came from.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Folds only A to Z, whatever the locale, so "Chunked" matches "chunked" and bytes outside ASCII
// must be identical.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

// Looks at the header alone and returns the first refusal that applies, so the order below decides
// the status when several things are wrong.
std::optional<refusal> check_header(const http_request& header, std::size_t max_body) {
  if (header.version() != 10 && header.version() != 11)
    return refusal{505, "the HTTP version is not supported: use HTTP/1.1"};
  // Two lengths, or a length beside a coding, let a proxy and this server split a stream into
  // different requests.
  const auto lengths = header.count(http::field::content_length);
  const auto codings = header.count(http::field::transfer_encoding);
  if (lengths > 1) return refusal{400, "a request may have one Content-Length"};
  if (codings > 0) {
    if (lengths > 0)
      return refusal{400, "a request may have a Content-Length or a Transfer-Encoding, not both"};
    if (header.version() == 10) return refusal{400, "an HTTP/1.0 request has no Transfer-Encoding"};
    // Indexing by field gives only the first of repeated fields, hence the count is tested too. A
    // list in one field, "gzip, chunked", fails the comparison and gets 501 as well.
    if (codings > 1 || !equals_ignoring_case(trimmed(header[http::field::transfer_encoding]), "chunked"))
      return refusal{501, "the only Transfer-Encoding understood is chunked"};
  }
  if (lengths == 1) {
    const std::string_view text = trimmed(header[http::field::content_length]);
    std::uint64_t length = 0;
    // Reading into an unsigned type accepts no sign, and stops at the first character that is not
    // a digit: "12, 12" reads 12 but leaves end short of the text, so it gets 400. A number past
    // 64 bits sets ec and gets 400 too, not 413.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
      return refusal{400, "the Content-Length is not a number"};
    // A length equal to max_body passes. A chunked body declares no length here; its excess shows
    // up as the parser's body_limit, which refusal_for turns into 413.
    if (length > max_body) return refusal{413, "the request body is too large"};
  }
  return std::nullopt;
}

std::optional<refusal> refusal_for(const boost::system::error_code& error, bool header_done) {
  if (error == http::error::end_of_stream || error == http::error::partial_message ||
      error == boost::beast::errc::connection_reset || error == boost::asio::error::eof)
    return std::nullopt;
  if (error == http::error::header_limit) return refusal{431, "the request's header fields are too large"};
  if (error == http::error::body_limit) return refusal{413, "the request body is too large"};
  // This error does not tell which part outgrew the buffer, so header_done chooses between 413 and
  // 431.
  if (error == http::error::buffer_overflow)
    return header_done ? refusal{413, "the request body is too large"}
                       : refusal{431, "the request's header fields are too large"};
  if (error == http::error::bad_content_length)
    return refusal{400, "a request may have one Content-Length, a number"};
  if (error == http::error::bad_transfer_encoding)
    return refusal{400, "a request may have a Content-Length or a Transfer-Encoding, not both"};
  if (error == http::error::bad_version)
    return refusal{505, "the HTTP version is not supported: use HTTP/1.1"};
  return refusal{400, "bad request"};
}

// Leaves the Content-Length unset: prepare_payload() has to follow, once the body is final.
void set_answer(http_response& res, int status, std::string body, const char* content_type) {
  res.result(static_cast<unsigned>(status));
  res.set(http::field::content_type, content_type);
  res.body() = std::move(body);
}

http_response refusal_response(const refusal& refused, unsigned version) {
  http_response res;
  // A request refused for its version, say 2.0, is answered as HTTP/1.1. The version comes before
  // keep_alive(), which picks the Connection field by it.
  res.version(version == 10 ? 10 : 11);
  set_answer(res, refused.status, api_error{refused.status, refused.message, {}, {}}.json(),
             "application/json");
  res.keep_alive(false);
  res.prepare_payload();
  return res;
}

}  // namespace zzh::serve
