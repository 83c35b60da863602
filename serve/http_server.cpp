// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/http_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "serve/number_api.h"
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

void send_error(httplib::Response& res, int li_status, std::string as_message) {
  send_error(res, api_error{li_status, std::move(as_message), {}, {}});
}

// Reloading is for the machine's own administrator: a connection from the loopback address that
// did not come through a proxy (a proxy on the same machine forwards everyone's requests from it).
bool from_this_machine(const httplib::Request& req) {
  const std::string& ls_addr = req.remote_addr;
  const bool lb_loopback =
      ls_addr.rfind("127.", 0) == 0 || ls_addr == "::1" || ls_addr.rfind("::ffff:127.", 0) == 0;
  return lb_loopback && !req.has_header("Forwarded") && !req.has_header("X-Forwarded-For") &&
         !req.has_header("X-Real-IP");
}

nlohmann::ordered_json origin_json(const table_origin& ao_origin, long ll_rows) {
  nlohmann::ordered_json lo;
  lo["file"] = u16_to_utf8(ao_origin.label);
  lo["bytes"] = ao_origin.size;
  lo["rows"] = ll_rows;
  return lo;
}

}  // namespace

http_server::http_server(served_tables& ao_tables, serve_options ao_options)
    : m_tables(ao_tables),
      m_options(std::move(ao_options)),
      m_page(load_page(m_options.page_file)),
      m_server(std::make_unique<listening_server>()) {
  configure_transport(*m_server, m_options, &served_tables::release_thread_session);
  route();
}

http_server::~http_server() = default;

void http_server::route() {
  auto& lo = *m_server;
  lo.Get("/api/v1/number",
         [this](const httplib::Request& req, httplib::Response& res) { number_one(req, res); });
  lo.Post("/api/v1/numbers",
          [this](const httplib::Request& req, httplib::Response& res) { number_many(req, res); });
  lo.Get("/api/v1/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"status":"ok"})", json_type);
  });
  lo.Get("/api/v1/info", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(info_json(), json_type);
  });
  lo.Get("/api/v1/openapi.json", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(openapi_json()), json_type);
  });
  lo.Post("/api/v1/reload",
          [this](const httplib::Request& req, httplib::Response& res) { reload_request(req, res); });
  // Cross-origin preflight: the answer's headers come from add_cors.
  lo.Options("/api/v1/.*", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  // The page (or the form) from memory at its two fixed paths; anything else is not found.
  lo.Get("/.*", [this](const httplib::Request& req, httplib::Response& res) {
    if (req.path != "/" && req.path != "/zzh.html") return send_error(res, 404, "not found");
    if (m_page)
      res.set_content(*m_page, "text/html; charset=utf-8");
    else
      res.set_content(std::string(form_page_html()), "text/html; charset=utf-8");
  });

  // Every refusal of the library itself (a bad request line, a body over the limit, no route) gets
  // a JSON body too.
  lo.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (!res.body.empty()) return;
    // The library holds a form-encoded body (curl -d without a content type) to 8 KiB.
    if (res.status == 413 && req.get_header_value("Content-Type") == "application/x-www-form-urlencoded")
      return send_error(res, 413,
                        "a form-encoded body may hold 8192 bytes: send the names as application/json");
    const char* ls_reason = "the request cannot be answered";
    switch (res.status) {
      case 400:
        ls_reason = "bad request";
        break;
      case 404:
        ls_reason = "not found";
        break;
      case 408:
        ls_reason = "the request took too long";
        break;
      case 413:
        ls_reason = "the request body is too large";
        break;
      case 414:
        ls_reason = "the request line is too long";
        break;
      default:
        break;
    }
    send_error(res, res.status, ls_reason);
  });
  lo.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    send_error(res, 500, "internal error");
  });
  // A client that asks before sending its body learns at once when the body is too large.
  lo.set_expect_100_continue_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value<std::uint64_t>("Content-Length") > m_options.max_body) {
      send_error(res, 413, "the request body is too large");
      return 413;
    }
    return 100;
  });
  lo.set_post_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { add_cors(req, res); });
}

void http_server::add_cors(const httplib::Request& req, httplib::Response& res) const {
  if (m_options.allowed_origins.empty() || req.path.rfind("/api/", 0) != 0) return;
  const std::string ls_origin = req.get_header_value("Origin");
  if (ls_origin.empty()) return;
  const auto& lo_allowed = m_options.allowed_origins;
  if (std::find(lo_allowed.begin(), lo_allowed.end(), "*") != lo_allowed.end()) {
    res.set_header("Access-Control-Allow-Origin", "*");
  } else if (std::find(lo_allowed.begin(), lo_allowed.end(), ls_origin) != lo_allowed.end()) {
    res.set_header("Access-Control-Allow-Origin", ls_origin);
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

void http_server::number_one(const httplib::Request& req, httplib::Response& res) {
  if (!req.has_param("name")) return send_error(res, 400, "missing the query parameter \"name\"");
  session* lp_session = m_tables.thread_session();
  if (!lp_session) return send_error(res, 503, "no tables loaded");
  const name_request lo_request{req.get_param_value("name"), req.get_param_value("reading")};
  std::string ls_body;
  api_error lo_error;
  if (!answer_name(*lp_session, lo_request, ls_body, lo_error)) return send_error(res, lo_error);
  res.set_content(std::move(ls_body), json_type);
}

void http_server::number_many(const httplib::Request& req, httplib::Response& res) {
  std::vector<name_request> lo_items;
  api_error lo_error;
  if (!read_batch(req.body, m_options.max_names, lo_items, lo_error)) return send_error(res, lo_error);
  session* lp_session = m_tables.thread_session();
  if (!lp_session) return send_error(res, 503, "no tables loaded");
  std::string ls_body = "[";
  for (std::size_t i = 0; i < lo_items.size(); ++i) {
    if (i > 0) ls_body += ',';
    if (!answer_name(*lp_session, lo_items[i], ls_body, lo_error)) {
      lo_error.message = "item " + std::to_string(i + 1) + ": " + lo_error.message;
      return send_error(res, lo_error);
    }
  }
  ls_body += ']';
  res.set_content(std::move(ls_body), json_type);
}

void http_server::reload_request(const httplib::Request& req, httplib::Response& res) {
  if (!from_this_machine(req))
    return send_error(res, 403, "reloading is allowed only from this machine, not through a proxy");
  const reload_outcome lo_outcome = reload();
  if (!lo_outcome.ok)
    return send_error(res, 500,
                      "the tables could not be loaded; the old ones still serve: " + lo_outcome.messages);
  res.set_content(info_json(), json_type);
}

reload_outcome http_server::reload() { return m_tables.reload(); }

std::string http_server::info_json() const {
  nlohmann::ordered_json lo_info;
  lo_info["version"] = ZZH_VERSION;
  if (const auto lo_tables = m_tables.current()) {
    const table_source& lo_source = lo_tables->source();
    lo_info["table"] = origin_json(lo_source.container, lo_tables->author_rows());
    lo_info["table"]["shipped"] = lo_source.shipped_table;
    lo_info["dictionary"] = origin_json(lo_source.dictionary, lo_tables->dictionary_rows());
    lo_info["loaded_at"] = m_tables.loaded_at();
  }
  return lo_info.dump();
}

int http_server::bind() {
  int li_port = m_options.port;
  if (li_port == 0)
    li_port = m_server->bind_to_any_port(m_options.host);
  else if (!m_server->bind_to_port(m_options.host, li_port))
    li_port = -1;
  if (li_port > 0) m_server->widen_backlog();
  return li_port;
}

bool http_server::run() {
  // Paired with stop(): whichever of the two flags is set second sees the first.
  m_running = true;
  if (m_stop) {
    m_running = false;
    return true;
  }
  const bool lb_served = m_server->listen_after_bind();
  m_running = false;
  return lb_served || m_stop;
}

void http_server::stop() {
  m_stop = true;
  // The library ignores a stop before its accept loop has begun; wait for it to begin (a few
  // milliseconds at most) when run() is already on its way there.
  for (int li_wait = 0; li_wait < 5000 && m_running && !m_server->is_running(); ++li_wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_server->stop();
}

}  // namespace zzh::serve
