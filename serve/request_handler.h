// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's answers to requests that have been read whole: the API routes over the served tables,
// the OpenAPI description, the browser page or the plain form, cross-origin headers for the origins
// allowed, and JSON errors for every refused request. It keeps no state of its own between requests,
// so several instances can serve behind one proxy; the connection (serve/http_listener.h) reads the
// requests and sends the answers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "serve/http_message.h"
#include "serve/number_api.h"
#include "serve/serve_options.h"
#include "serve/served_tables.h"

namespace zzh::serve {

class request_handler {
 public:
  /// A handler over tables (which must outlive it) with options and the page read at start (empty:
  /// the built-in form).
  request_handler(served_tables& tables, const serve_options& options, std::optional<std::string> page);

  /// Sets res to the answer to req: status, headers and body (ready to send). Never throws for
  /// anything a client sends.
  void answer(const http_request& req, request_context& context, http_response& res);

  /// Loads the tables again and swaps them in (what SIGHUP and POST /api/v1/reload do).
  reload_outcome reload();
  /// The info document: version and the tables served.
  std::string info_json() const;

 private:
  void route(const http_request& req, request_context& context, http_response& res);
  void number_one(const http_request& req, const std::string& query, request_context& context,
                  http_response& res);
  void number_many(const http_request& req, request_context& context, http_response& res);
  void reload_request(const http_request& req, const request_context& context, http_response& res);
  std::optional<std::size_t> afford(const loaded_tables& tables, const std::vector<name_request>& items,
                                    request_context& context, http_response& res) const;

  served_tables& m_tables;
  const serve_options& m_options;
  const std::optional<std::string> m_page;
};

/// Percent-decodes text ("+" as a space too when plus_is_space); a "%" not followed by two hex
/// digits stays as it is.
std::string url_decode(std::string_view text, bool plus_is_space);

/// The decoded value of the first `key` in a query string ("a=1&b=2"), or empty when it is absent.
std::optional<std::string> query_value(std::string_view query, std::string_view key);

}  // namespace zzh::serve
