// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/transport.h"

#include <charconv>
#include <utility>

#include "serve/http_listener.h"

namespace zzh::serve {

// Runs a listener that gives one fixed JSON answer, and splits a listen address into host and
// port. The server works on a copy of the options with port 0, and on_bound hears the port after
// bind succeeds and before run starts. The parser writes its outputs only once every check has
// passed.
bool serve_fixed_body(const serve_options& options, std::string body,
                      const std::function<void(int)>& on_bound) {
  serve_options floor = options;
  floor.port = 0;
  http_listener listener(
      floor, [answer = std::move(body)](const http_request& req, request_context&, http_response& res) {
        res = http_response();
        res.version(req.version());
        set_answer(res, 200, answer, "application/json");
        res.keep_alive(req.keep_alive());
        res.prepare_payload();
      });
  std::string why;
  const int port = listener.bind(why);
  if (port <= 0) return false;
  on_bound(port);
  return listener.run();
}

bool parse_listen(std::string_view listen, std::string& host, int& port) {
  std::string_view host_text;
  std::string_view port_text;
  if (!listen.empty() && listen.front() == '[') {
    const auto close = listen.find("]:");
    if (close == std::string_view::npos) return false;
    // For "[::1]:80", close is 4: the host is the 3 characters from 1, "::1", and the port text
    // starts at 6, "80".
    host_text = listen.substr(1, close - 1);
    port_text = listen.substr(close + 2);
  } else {
    const auto colon = listen.rfind(':');
    if (colon == std::string_view::npos) return false;
    host_text = listen.substr(0, colon);
    port_text = listen.substr(colon + 1);
    if (host_text.find(':') != std::string_view::npos) return false;  // IPv6 needs its brackets
  }
  if (host_text.empty() || port_text.empty() || port_text.size() > 5) return false;
  int port_number = -1;
  const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port_number);
  // from_chars stops at the first character that is no digit, so the end check refuses "80x"; it
  // accepts a minus sign, so "-1" needs the range check.
  if (ec != std::errc() || end != port_text.data() + port_text.size() || port_number < 0 ||
      port_number > 65535)
    return false;
  host = std::string(host_text);
  port = port_number;
  return true;
}

}  // namespace zzh::serve
