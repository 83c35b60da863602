// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/http_server.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "serve/http_library.h"
#include "serve/number_api.h"
#include "serve/pages.h"
#include "util/text_utils.h"

#ifndef ZZH_VERSION
#define ZZH_VERSION "unknown"
#endif

namespace zzh::serve {

namespace {

constexpr const char* json_type = "application/json";

void send_error(httplib::Response& res, const api_error& error) {
  res.status = error.status;
  res.set_content(error.json(), json_type);
}

void send_error(httplib::Response& res, int status, std::string message) {
  send_error(res, api_error{status, std::move(message), {}, {}});
}

// Reloading is for the machine's own administrator: a connection from the loopback address that
// did not come through a proxy (a proxy on the same machine forwards everyone's requests from it).
bool from_this_machine(const httplib::Request& req) {
  const std::string& addr = req.remote_addr;
  const bool loopback = addr.rfind("127.", 0) == 0 || addr == "::1" || addr.rfind("::ffff:127.", 0) == 0;
  return loopback && !req.has_header("Forwarded") && !req.has_header("X-Forwarded-For") &&
         !req.has_header("X-Real-IP");
}

nlohmann::ordered_json origin_json(const table_origin& origin, long rows) {
  nlohmann::ordered_json table_info;
  table_info["file"] = u16_to_utf8(origin.label);
  table_info["bytes"] = origin.size;
  table_info["rows"] = rows;
  return table_info;
}

void add_cors(const serve_options& options, const httplib::Request& req, httplib::Response& res) {
  if (options.allowed_origins.empty() || req.path.rfind("/api/", 0) != 0) return;
  const std::string origin = req.get_header_value("Origin");
  if (origin.empty()) return;
  const auto& allowed = options.allowed_origins;
  if (std::find(allowed.begin(), allowed.end(), "*") != allowed.end()) {
    res.set_header("Access-Control-Allow-Origin", "*");
  } else if (std::find(allowed.begin(), allowed.end(), origin) != allowed.end()) {
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
  } else {
    return;
  }
  if (req.method == "OPTIONS") {
    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
    res.set_header("Access-Control-Allow-Headers", "Content-Type");
    res.set_header("Access-Control-Max-Age", "600");
  }
}

void number_one(served_tables& tables, const httplib::Request& req, httplib::Response& res) {
  if (!req.has_param("name")) return send_error(res, 400, "missing the query parameter \"name\"");
  session* session = tables.thread_session();
  if (!session) return send_error(res, 503, "no tables loaded");
  const name_request request{req.get_param_value("name"), req.get_param_value("reading")};
  std::string body;
  api_error error;
  if (!answer_name(*session, request, body, error)) return send_error(res, error);
  res.set_content(std::move(body), json_type);
}

void number_many(served_tables& tables, const serve_options& options, const httplib::Request& req,
                 httplib::Response& res) {
  std::vector<name_request> items;
  api_error error;
  if (!read_batch(req.body, options.max_names, items, error)) return send_error(res, error);
  session* session = tables.thread_session();
  if (!session) return send_error(res, 503, "no tables loaded");
  std::string body = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) body += ',';
    if (!answer_name(*session, items[i], body, error)) {
      error.message = "item " + std::to_string(i + 1) + ": " + error.message;
      return send_error(res, error);
    }
  }
  body += ']';
  res.set_content(std::move(body), json_type);
}

void reload_request(http_server& server, const httplib::Request& req, httplib::Response& res) {
  if (!from_this_machine(req))
    return send_error(res, 403, "reloading is allowed only from this machine, not through a proxy");
  const reload_outcome outcome = server.reload();
  if (!outcome.ok)
    return send_error(res, 500,
                      "the tables could not be loaded; the old ones still serve: " + outcome.messages);
  res.set_content(server.info_json(), json_type);
}

}  // namespace

http_server::http_server(served_tables& tables, serve_options options)
    : m_tables(tables),
      m_options(std::move(options)),
      m_page(load_page(m_options.page_file)),
      m_server(std::make_unique<listening_server>()) {
  configure_transport(*m_server, m_options, &served_tables::release_thread_session);
  route();
}

http_server::~http_server() = default;

void http_server::route() {
  auto& server = *m_server;
  server.Get("/api/v1/number",
             [this](const httplib::Request& req, httplib::Response& res) { number_one(m_tables, req, res); });
  server.Post("/api/v1/numbers", [this](const httplib::Request& req, httplib::Response& res) {
    number_many(m_tables, m_options, req, res);
  });
  server.Get("/api/v1/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"status":"ok"})", json_type);
  });
  server.Get("/api/v1/info", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(info_json(), json_type);
  });
  server.Get("/api/v1/openapi.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(openapi_json()), json_type);
  });
  server.Post("/api/v1/reload", [this](const httplib::Request& req, httplib::Response& res) {
    reload_request(*this, req, res);
  });
  // Cross-origin preflight: the answer's headers come from add_cors.
  server.Options("/api/v1/.*", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  // The page (or the form) from memory at its two fixed paths; anything else is not found.
  server.Get("/.*", [this](const httplib::Request& req, httplib::Response& res) {
    if (req.path != "/" && req.path != "/zzh.html") return send_error(res, 404, "not found");
    if (m_page)
      res.set_content(*m_page, "text/html; charset=utf-8");
    else
      res.set_content(std::string(form_page_html()), "text/html; charset=utf-8");
  });

  // Every refusal of the library itself (a bad request line, a body over the limit, no route) gets
  // a JSON body too.
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    // The library holds a form-encoded body (curl -d without a content type) to 8 KiB.
    if (res.status == 413 && req.get_header_value("Content-Type") == "application/x-www-form-urlencoded")
      return send_error(res, 413,
                        "a form-encoded body may hold 8192 bytes: send the names as application/json");
    const char* reason = "the request cannot be answered";
    switch (res.status) {
      case 400:
        reason = "bad request";
        break;
      case 404:
        reason = "not found";
        break;
      case 408:
        reason = "the request took too long";
        break;
      case 413:
        reason = "the request body is too large";
        break;
      case 414:
        reason = "the request line is too long";
        break;
      default:
        break;
    }
    send_error(res, res.status, reason);
  });
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    send_error(res, 500, "internal error");
  });
  // A client that asks before sending its body learns at once when the body is too large.
  server.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value<std::uint64_t>("Content-Length") > m_options.max_body) {
      send_error(res, 413, "the request body is too large");
      return 413;
    }
    return 100;
  });
  server.set_post_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { add_cors(m_options, req, res); });
}

reload_outcome http_server::reload() { return m_tables.reload(); }

std::string http_server::info_json() const {
  nlohmann::ordered_json info;
  info["version"] = ZZH_VERSION;
  if (const auto tables = m_tables.current()) {
    const table_source& source = tables->source();
    info["table"] = origin_json(source.container, tables->author_rows());
    info["table"]["shipped"] = source.shipped_table();
    info["dictionary"] = origin_json(source.dictionary, tables->dictionary_rows());
    info["loaded_at"] = m_tables.loaded_at();
  }
  return info.dump();
}

int http_server::bind() {
  int port = m_options.port;
  if (port == 0)
    port = m_server->bind_to_any_port(m_options.host);
  else if (!m_server->bind_to_port(m_options.host, port))
    port = -1;
  if (port > 0) m_server->widen_backlog();
  return port;
}

bool http_server::run() {
  // Paired with stop(): whichever of the two flags is set second sees the first.
  m_running = true;
  if (m_stop) {
    m_running = false;
    return true;
  }
  const bool served = m_server->listen_after_bind();
  m_running = false;
  return served || m_stop;
}

void http_server::stop() {
  m_stop = true;
  // The library ignores a stop before its accept loop has begun; wait for it to begin (a few
  // milliseconds at most) when run() is already on its way there.
  for (int wait = 0; wait < 5000 && m_running && !m_server->is_running(); ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_server->stop();
}

}  // namespace zzh::serve
