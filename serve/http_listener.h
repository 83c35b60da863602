// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's connections: Boost.Asio's epoll reactor on a few threads (one per core), so that an
// idle connection is a descriptor in the reactor and costs no thread and no CPU, and Boost.Beast's
// strict parser. Each connection reads one request at a time (pipelined ones are read and answered
// in order), under limits that hold whatever the client does: the header fields' size (431), the
// body's, chunked or not (413), the memory budget of the requests in flight (503), a deadline from
// the request's first byte to its last (408), an idle timeout between requests, and a deadline for
// sending each answer. At most options.max_connections connections are open at once; more wait in the
// system's queue.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "serve/http_message.h"
#include "serve/serve_options.h"

namespace zzh::serve {

class http_listener {
 public:
  /// What answers a request read whole; it runs on one of the listener's threads.
  using handler = std::function<void(const http_request&, request_context&, http_response&)>;

  http_listener(const serve_options& options, handler on_request);
  ~http_listener();
  http_listener(const http_listener&) = delete;
  http_listener& operator=(const http_listener&) = delete;

  /// Binds the address of the options (port 0: a free one), without sharing the port with another
  /// socket. Returns the port, or -1 with why set to the system's reason.
  int bind(std::string& why);
  /// Serves on the bound address until stop(); returns once the requests in flight have been
  /// answered. False when it could not serve.
  bool run();
  /// Stops accepting, closes the idle connections and lets run() return after the requests in
  /// flight. Any thread may call it, before or during run().
  void stop();

  class impl;

 private:
  std::unique_ptr<impl> m_impl;
};

}  // namespace zzh::serve
