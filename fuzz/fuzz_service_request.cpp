// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the service's request handling: the input is what a client sends on one connection, parsed
// as the service parses it (the header's lines scanned as they come, Beast's parser with the
// service's limits, then its header checks) and
// each request answered by the request handler over the shipped tables, from an address that may
// not reload. A request is either refused with one of the refusal statuses and a JSON error, which
// ends the connection, or answered with a status that the API has, a JSON body (or the page's HTML)
// and a Content-Length that is the body's.

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/table_loading.h"
#include "serve/http_message.h"
#include "serve/request_handler.h"

namespace {

namespace http = boost::beast::http;

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

zzh::serve::serve_options fuzz_options() {
  zzh::serve::serve_options options;
  options.max_body = 4096;
  options.max_header = 2048;
  options.max_names = 8;
  // Names whose answer could pass 64 KiB (about 55 characters) are refused before numbering, which
  // keeps each run on the handling of requests rather than on numbering long names.
  options.max_answer = 64u << 10;
  options.allow_reload = true;
  options.allowed_origins = {"https://opac.example.org"};
  return options;
}

struct service {
  zzh::serve::serve_options options = fuzz_options();
  zzh::serve::served_tables tables{zzh::data_files::in(ZZH_DATA_DIR)};
  zzh::serve::request_handler handler{tables, options, std::nullopt};
  service() {
    if (!tables.reload().ok) {
      std::fprintf(stderr, "cannot load the tables in %s\n", ZZH_DATA_DIR);
      std::abort();
    }
  }
};

service& shipped_service() {
  static service one;
  return one;
}

bool is_json_error(const std::string& body) {
  const auto document = nlohmann::json::parse(body, nullptr, false);
  return document.is_object() && document.contains("error") && document["error"].is_string();
}

void check_refusal(const zzh::serve::refusal& refused) {
  const int s = refused.status;
  check(s == 400 || s == 408 || s == 413 || s == 431 || s == 501 || s == 505,
        "a refusal has a refusal's status");
  const auto res = zzh::serve::refusal_response(refused, 11);
  check(!res.keep_alive(), "a refusal closes the connection");
  check(is_json_error(res.body()), "a refusal is a JSON error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  service& served = shipped_service();
  boost::beast::flat_buffer buffer;
  auto space = buffer.prepare(size);
  if (size > 0) std::memcpy(space.data(), data, size);
  buffer.commit(size);
  for (int requests = 0; requests < 16 && buffer.size() > 0; ++requests) {
    // The header's lines first, as the connection looks at them while they come: in two parts (cut
    // where the input's first byte says) the scan must end as it does over the whole.
    const std::string_view received(static_cast<const char*>(buffer.data().data()), buffer.size());
    std::size_t scanned = 0;
    const auto whole = zzh::serve::scan_header(received, scanned);
    std::size_t in_parts = 0;
    const std::size_t cut = size > 0 ? data[0] % (received.size() + 1) : 0;
    auto parted = zzh::serve::scan_header(received.substr(0, cut), in_parts);
    if (!parted.refused && parted.end == 0) parted = zzh::serve::scan_header(received, in_parts);
    check(parted.end == whole.end && parted.refused.has_value() == whole.refused.has_value(),
          "the header scanned as it comes ends as the whole does");
    if (whole.refused) {
      check_refusal(*whole.refused);
      return 0;
    }
    if (whole.end == 0 || whole.end > served.options.max_header) return 0;  // more to come, or 431
    http::request_parser<http::string_body> parser;
    parser.header_limit(static_cast<std::uint32_t>(served.options.max_header));
    parser.body_limit(served.options.max_body);
    boost::system::error_code ec;
    parser.put(boost::asio::buffer(buffer.data().data(), whole.end), ec);
    buffer.consume(whole.end);
    if (!ec) {
      check(parser.is_header_done(), "the parser reads the header that the scan found whole");
      if (const auto refused = zzh::serve::check_header(parser.get(), served.options.max_body)) {
        check_refusal(*refused);
        return 0;
      }
    }
    parser.eager(true);
    while (!ec && !parser.is_done() && buffer.size() > 0) {
      const std::size_t used = parser.put(buffer.data(), ec);
      buffer.consume(used);
      if (ec == http::error::need_more) ec = {};
      if (used == 0 && !ec) break;
    }
    if (ec) {
      if (const auto refused = zzh::serve::refusal_for(ec, parser.is_header_done())) check_refusal(*refused);
      return 0;
    }
    if (!parser.is_done()) return 0;  // the client has more to send
    const zzh::serve::http_request request = parser.release();
    zzh::serve::request_context context{"192.0.2.1", nullptr, "127.0.0.1", 8080};
    zzh::serve::http_response res;
    served.handler.answer(request, context, res);
    const int s = res.result_int();
    check(s == 200 || s == 204 || s == 400 || s == 403 || s == 404 || s == 413,
          "an answer has a status of the API");
    // A HEAD request gets the header fields of the GET answer, without its body.
    const bool head = request.method() == http::verb::head;
    check(head ? res.body().empty() : res[http::field::content_length] == std::to_string(res.body().size()),
          "the Content-Length is the body's");
    const std::string type(res[http::field::content_type]);
    if (s >= 400 && !head) check(is_json_error(res.body()), "a refused request gets a JSON error");
    if (s == 200 && type == "application/json" && !head)
      check(nlohmann::json::accept(res.body()), "an answer is JSON");
    check(s != 200 || type == "application/json" || type == "text/html; charset=utf-8",
          "an answer is JSON or the page");
    if (!res.keep_alive()) return 0;
  }
  return 0;
}
