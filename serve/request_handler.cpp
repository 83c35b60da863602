// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/request_handler.h"

#include <utf8.h>

#include <algorithm>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>
#include <boost/range/iterator_range.hpp>
#include <nlohmann/json.hpp>

#include "engine/table_loading.h"
#include "serve/memory_budget.h"
#include "serve/pages.h"
#include "util/text_utils.h"

#ifndef ZZH_VERSION
// Turns a request that has been read whole into a finished response. answer() resets the response,
// lets route() choose by method and decoded path, then sets the connection and length fields. The
// numbering routes keep one order: read the names, let afford() check the answer's size and charge
// the memory budget, get a session, and only then number. A failure at one of these steps ends the
// request with a JSON error. Reloading passes two checks before it touches the tables.
#define ZZH_VERSION "unknown"
#endif

namespace zzh::serve {

namespace http = boost::beast::http;

namespace {

constexpr const char* json_type = "application/json";

void send_error(http_response& res, const api_error& error) {
  set_answer(res, error.status, error.json(), json_type);
}

// For errors that have only a message: the surname and readings stay empty, so the JSON holds just
// "error". The braces fill api_error by position and depend on the order of its fields.
void send_error(http_response& res, int status, std::string message) {
  send_error(res, api_error{status, std::move(message), {}, {}});
}

// Folds only `text`, and only ASCII letters, so `lower` must already be in lower case. The sizes
// are compared first because std::equal reads as many characters of `lower` as `text` has.
bool lower_equals(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() &&
         std::equal(text.begin(), text.end(), lower.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b; });
}

bool loopback_address(std::string_view address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// The header fields that a client on this machine sends when it asks the service itself. A proxy adds
// fields of its own (Forwarded, X-Forwarded-For, Via, X-Real-IP, and names of its operator's choice),
// so any other field is taken for a sign of one.
constexpr std::string_view direct_fields[] = {
    "host",       "user-agent", "accept",         "accept-encoding", "accept-language",
    "connection", "keep-alive", "content-length", "content-type",    "transfer-encoding",
    "expect",     "origin",     "cache-control",  "pragma"};

// The first header field of req that a direct request would not have, or empty.
std::string_view unlisted_field(const http_request& req) {
  for (const auto& field : req) {
    const std::string_view name = field.name_string();
    if (std::none_of(std::begin(direct_fields), std::end(direct_fields),
                     [&](std::string_view direct) { return lower_equals(name, direct); }))
      return name.empty() ? std::string_view("(empty)") : name;
  }
  return {};
}

// The origins of this service's own pages: its address on the connection (or localhost) and port,
// over plain HTTP as it serves.
bool own_origin(std::string_view origin, const request_context& context) {
  const std::string port = context.local_port == 80 ? "" : ":" + std::to_string(context.local_port);
  const bool v6 = context.local_address.find(':') != std::string::npos;
  const std::string address = v6 ? "[" + context.local_address + "]" : context.local_address;
  for (const std::string& host : {address, std::string("localhost")})
    if (lower_equals(origin, "http://" + host + port)) return true;
  return false;
}

nlohmann::ordered_json origin_json(const table_origin& origin, long rows) {
  nlohmann::ordered_json table_info;
  table_info["file"] = u16_to_utf8(origin.label);
  table_info["bytes"] = origin.size;
  table_info["rows"] = rows;
  return table_info;
}

void add_cors(const serve_options& options, const http_request& req, std::string_view path,
              http_response& res) {
  if (options.allowed_origins.empty() || path.rfind("/api/", 0) != 0) return;
  const std::string origin(req[http::field::origin]);
  if (origin.empty()) return;
  const auto& allowed = options.allowed_origins;
  // "*" wins over a listed origin. The header is then the same for every origin, so no Vary is
  // needed.
  if (std::find(allowed.begin(), allowed.end(), "*") != allowed.end()) {
    res.set(http::field::access_control_allow_origin, "*");
  } else if (std::find(allowed.begin(), allowed.end(), origin) != allowed.end()) {
    res.set(http::field::access_control_allow_origin, origin);
    // The answer now names one origin, so a cache must not hand it to a page from another.
    res.set(http::field::vary, "Origin");
  } else {
    return;
  }
  // Only a preflight asks which methods and headers it may use. The browser may keep the reply for
  // 600 seconds.
  if (req.method() == http::verb::options) {
    res.set(http::field::access_control_allow_methods, "GET, POST, OPTIONS");
    res.set(http::field::access_control_allow_headers, "Content-Type");
    res.set(http::field::access_control_max_age, "600");
  }
}

bool has_encoded_slash(std::string_view path) {
  for (auto at = path.find('%'); at != std::string_view::npos; at = path.find('%', at + 1))
    if (at + 2 < path.size() && path[at + 1] == '2' && (path[at + 2] == 'f' || path[at + 2] == 'F'))
      return true;
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string url_decode(std::string_view text, bool plus_is_space) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must lie inside the text: "%E8" becomes the byte 14 * 16 + 8 = 232, while the
    // "%" that ends "50%" is copied as it is. A decoded byte is not looked at again, so "%2B"
    // gives "+" even when plus_is_space.
    if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      decoded += plus_is_space && c == '+' ? ' ' : c;
    }
  }
  return decoded;
}

std::optional<std::string> query_value(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const auto eq = pair.find('=');
    // Pairs are split before decoding, so an encoded "&" or "=" stays inside its value. Without
    // "=", eq is npos and the whole pair is the key: "reading" alone gives an empty string, not
    // std::nullopt.
    if (url_decode(pair.substr(0, eq), true) != key) continue;
    return eq == std::string_view::npos ? std::string() : url_decode(pair.substr(eq + 1), true);
  }
  return std::nullopt;
}

// options is kept by reference like tables, so it must outlive the handler too; the page is moved
// in and owned.
request_handler::request_handler(served_tables& tables, const serve_options& options,
                                 std::optional<std::string> page)
    : m_tables(tables), m_options(options), m_page(std::move(page)) {}

void request_handler::answer(const http_request& req, request_context& context, http_response& res) {
  // Drops the fields and body that an earlier answer may have left in res. The version is set next
  // because keep_alive below chooses its Connection field by it.
  res = http_response();
  res.version(req.version());
  try {
    route(req, context, res);
  } catch (const std::exception&) {
    // Memory that ran out in the middle of an answer, most likely: the request fails, not the service.
    res.body().clear();
    send_error(res, 500, "internal error");
  }
  res.keep_alive(req.keep_alive());
  // Sets Content-Length from the body, so it has to run before a HEAD answer loses its body.
  res.prepare_payload();
  // A HEAD request gets the GET answer's header fields without its body.
  if (req.method() == http::verb::head) res.body().clear();
}

void request_handler::route(const http_request& req, request_context& context, http_response& res) {
  // An absolute URL is answered as its path is; the path is matched decoded.
  const std::string_view target = origin_form(req.target());
  const auto question = target.find('?');
  const std::string_view raw_path = target.substr(0, question);
  const std::string path = raw_path.empty() ? std::string("/") : url_decode(raw_path, false);
  const std::string query(question == std::string_view::npos ? std::string_view()
                                                             : target.substr(question + 1));
  // A slash decoded from %2F would make one path of what a proxy in front takes for another.
  if (has_encoded_slash(raw_path))
    return send_error(res, 400, "an encoded slash (%2F) in the path is refused");
  const http::verb method = req.method();
  const bool get = method == http::verb::get || method == http::verb::head;
  const bool post = method == http::verb::post;

  if (get && path == "/api/v1/number") {
    number_one(req, query, context, res);
  } else if (post && path == "/api/v1/numbers") {
    number_many(req, context, res);
  } else if (get && path == "/api/v1/health") {
    set_answer(res, 200, R"({"status":"ok"})", json_type);
  } else if (get && path == "/api/v1/info") {
    set_answer(res, 200, info_json(), json_type);
  } else if (get && path == "/api/v1/openapi.json") {
    set_answer(res, 200, std::string(openapi_json()), json_type);
  } else if (post && path == "/api/v1/reload") {
    reload_request(req, context, res);
  } else if (method == http::verb::options && (path.rfind("/api/v1/", 0) == 0 || req.target() == "*")) {
    // Cross-origin preflight (the answer's header fields come from add_cors), or what the service
    // takes ("*").
    res.result(http::status::no_content);
  } else if (get && (path == "/" || path == "/zzh.html")) {
    // The page (or the form) from memory at its two fixed paths; anything else is not found.
    set_answer(res, 200, m_page ? *m_page : std::string(form_page_html()), "text/html; charset=utf-8");
  } else {
    send_error(res, 404, "not found");
  }
  add_cors(m_options, req, path, res);
}

// Refuses, before any name is numbered, a request whose answer could grow past the limit (413) or
// that the memory left to the requests in flight cannot hold now (503, to come again); else gives the
// answer's bound, which its text reserves.
std::optional<std::size_t> request_handler::afford(const loaded_tables& tables,
                                                   const std::vector<name_request>& items,
                                                   request_context& context, http_response& res) const {
  std::size_t bound = 2;
  std::size_t largest = 0;
  for (const auto& item : items) {
    const std::size_t one = answer_bound(tables, item.name) + 1;
    bound += one;
    largest = std::max(largest, one);
    if (bound > m_options.max_answer) {
      send_error(res, 413,
                 "the answer would be too large: at most " + std::to_string(m_options.max_answer) +
                     " bytes in one answer, and a name's answer grows with the square of its length; "
                     "send fewer or shorter names");
      return std::nullopt;
    }
  }
  // Beside the answer, the name being numbered holds its process text in UTF-16 as the engine makes
  // it (two thirds of its answer's bytes, in a buffer that may have grown to twice that) and in UTF-8
  // as it is written out.
  if (context.share && !context.share->add(bound + 3 * largest)) {
    send_error(res, 503, "the service is busy with other large requests: try again in a moment");
    res.set(http::field::retry_after, "1");
    return std::nullopt;
  }
  return bound;
}

void request_handler::number_one(const http_request&, const std::string& query, request_context& context,
                                 http_response& res) {
  std::optional<std::string> name = query_value(query, "name");
  if (!name) return send_error(res, 400, "missing the query parameter \"name\"");
  std::vector<name_request> items{{std::move(*name), query_value(query, "reading").value_or("")}};
  session* session = m_tables.thread_session();
  if (!session) return send_error(res, 503, "no tables loaded");
  const auto bound = afford(session->tables(), items, context, res);
  if (!bound) return;
  std::string body;
  body.reserve(*bound);
  api_error error;
  if (!answer_name(*session, items.front(), body, error)) return send_error(res, error);
  set_answer(res, 200, std::move(body), json_type);
}

void request_handler::number_many(const http_request& req, request_context& context, http_response& res) {
  std::vector<name_request> items;
  api_error error;
  if (!read_batch(req.body(), m_options.max_names, items, error)) return send_error(res, error);
  session* session = m_tables.thread_session();
  if (!session) return send_error(res, 503, "no tables loaded");
  const auto bound = afford(session->tables(), items, context, res);
  if (!bound) return;
  std::string body;
  body.reserve(*bound);
  body += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) body += ',';
    if (!answer_name(*session, items[i], body, error)) {
      error.message = "item " + std::to_string(i + 1) + ": " + error.message;
      return send_error(res, error);
    }
  }
  body += ']';
  set_answer(res, 200, std::move(body), json_type);
}

void request_handler::reload_request(const http_request& req, const request_context& context,
                                     http_response& res) {
  if (!m_options.allow_reload)
    return send_error(res, 403,
                      "reloading over HTTP is off: start the service with --allow-reload, or send it SIGHUP");
  // A page of another site that the browser was led to send here (DNS rebinding) says so in Origin.
  for (const auto& origin : boost::make_iterator_range(req.equal_range(http::field::origin)))
    if (!own_origin(origin.value(), context))
      // A field's value may hold any byte; the message must stay UTF-8 to be written at all.
      return send_error(res, 403,
                        "reloading is allowed only from this service's own pages, not from the origin " +
                            utf8::replace_invalid(std::string(origin.value())));
  const std::string_view proxy_field = unlisted_field(req);
  if (!loopback_address(context.remote_address) || !proxy_field.empty())
    return send_error(
        res, 403,
        "reloading is allowed only from this machine, not through a proxy" +
            (proxy_field.empty() ? std::string()
                                 : " (the request has the header field " + std::string(proxy_field) +
                                       ", which a direct request does not)"));
  const reload_outcome outcome = reload();
  if (!outcome.ok)
    return send_error(res, 500,
                      "the tables could not be loaded; the old ones still serve: " + outcome.messages);
  set_answer(res, 200, info_json(), json_type);
}

// Skips the checks of reload_request, which guard only the HTTP route.
reload_outcome request_handler::reload() { return m_tables.reload(); }

std::string request_handler::info_json() const {
  nlohmann::ordered_json info;
  info["version"] = ZZH_VERSION;
  // Holds the tables while they are described, so a reload meanwhile cannot free them. Without
  // tables the document has only the version.
  if (const auto tables = m_tables.current()) {
    const table_source& source = tables->source();
    info["table"] = origin_json(source.container, tables->author_rows());
    info["table"]["shipped"] = source.shipped_table();
    info["dictionary"] = origin_json(source.dictionary, tables->dictionary_rows());
    info["loaded_at"] = m_tables.loaded_at();
  }
  return info.dump();
}

}  // namespace zzh::serve
