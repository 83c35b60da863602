// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/transport.h"

#include <sys/socket.h>

#include <charconv>
#include <utility>

#include "serve/connection_pool.h"
#include "serve/http_library.h"

namespace zzh::serve {

namespace {

// The library's task queue, served by a connection_pool.
class pooled_queue final : public httplib::TaskQueue {
 public:
  pooled_queue(std::size_t threads, std::function<void()> after_task)
      : m_pool(threads, std::move(after_task)) {}
  void enqueue(std::function<void()> fn) override { m_pool.enqueue(std::move(fn)); }
  void shutdown() override { m_pool.shutdown(); }

 private:
  connection_pool m_pool;
};

}  // namespace

void configure_transport(httplib::Server& server, const serve_options& options,
                         std::function<void()> after_task) {
  const std::size_t threads = options.threads;
  server.new_task_queue = [threads, after_task]() -> httplib::TaskQueue* {
    return new pooled_queue(threads, after_task);
  };
  const time_t timeout = options.timeout_seconds;
  server.set_read_timeout(timeout, 0);
  server.set_write_timeout(timeout, 0);
  server.set_keep_alive_timeout(timeout);
  server.set_keep_alive_max_count(keep_alive_requests);
  server.set_payload_max_length(options.max_body);
  // An answer goes out as a header write and a body write; without this the second would wait for
  // the client's delayed acknowledgement of the first.
  server.set_tcp_nodelay(true);
}

bool listening_server::widen_backlog() {
  // Listening again on a listening socket only changes its queue length; the system caps it.
  return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, 4096) == 0;
}

bool serve_fixed_body(const serve_options& options, std::string body,
                      const std::function<void(int)>& on_bound) {
  listening_server server;
  configure_transport(server, options, {});
  server.Get(".*", [answer = std::move(body)](const httplib::Request&, httplib::Response& res) {
    res.set_content(answer, "application/json");
  });
  const int port = server.bind_to_any_port(options.host);
  if (port <= 0 || !server.widen_backlog()) return false;
  on_bound(port);
  return server.listen_after_bind();
}

bool parse_listen(std::string_view listen, std::string& host, int& port) {
  std::string_view host_text;
  std::string_view port_text;
  if (!listen.empty() && listen.front() == '[') {
    const auto close = listen.find("]:");
    if (close == std::string_view::npos) return false;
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
  if (ec != std::errc() || end != port_text.data() + port_text.size() || port_number < 0 ||
      port_number > 65535)
    return false;
  host = std::string(host_text);
  port = port_number;
  return true;
}

}  // namespace zzh::serve
