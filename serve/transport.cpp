// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/transport.h"

#include <sys/socket.h>

#include <charconv>

#include "serve/connection_pool.h"

namespace zzh::serve {

void configure_transport(httplib::Server& ao_server, const serve_options& ao_options,
                         std::function<void()> after_task) {
  const std::size_t ll_threads = ao_options.threads;
  ao_server.new_task_queue = [ll_threads, after_task]() -> httplib::TaskQueue* {
    return new connection_pool(ll_threads, after_task);
  };
  const time_t ll_timeout = ao_options.timeout_seconds;
  ao_server.set_read_timeout(ll_timeout, 0);
  ao_server.set_write_timeout(ll_timeout, 0);
  ao_server.set_keep_alive_timeout(ll_timeout);
  ao_server.set_keep_alive_max_count(keep_alive_requests);
  ao_server.set_payload_max_length(ao_options.max_body);
  // An answer goes out as a header write and a body write; without this the second would wait for
  // the client's delayed acknowledgement of the first.
  ao_server.set_tcp_nodelay(true);
}

bool listening_server::widen_backlog() {
  // Listening again on a listening socket only changes its queue length; the system caps it.
  return svr_sock_ != INVALID_SOCKET && ::listen(svr_sock_, 4096) == 0;
}

bool parse_listen(std::string_view as_listen, std::string& host, int& port) {
  std::string_view ls_host;
  std::string_view ls_port;
  if (!as_listen.empty() && as_listen.front() == '[') {
    const auto li_close = as_listen.find("]:");
    if (li_close == std::string_view::npos) return false;
    ls_host = as_listen.substr(1, li_close - 1);
    ls_port = as_listen.substr(li_close + 2);
  } else {
    const auto li_colon = as_listen.rfind(':');
    if (li_colon == std::string_view::npos) return false;
    ls_host = as_listen.substr(0, li_colon);
    ls_port = as_listen.substr(li_colon + 1);
    if (ls_host.find(':') != std::string_view::npos) return false;  // IPv6 needs its brackets
  }
  if (ls_host.empty() || ls_port.empty() || ls_port.size() > 5) return false;
  int li_port = -1;
  const auto [lp_end, ec] = std::from_chars(ls_port.data(), ls_port.data() + ls_port.size(), li_port);
  if (ec != std::errc() || lp_end != ls_port.data() + ls_port.size() || li_port < 0 || li_port > 65535)
    return false;
  host = std::string(ls_host);
  port = li_port;
  return true;
}

}  // namespace zzh::serve
