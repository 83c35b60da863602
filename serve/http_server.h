// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's HTTP server: the request handler (serve/request_handler.h) over the served tables,
// behind the listener's connections and limits (serve/http_listener.h).
#pragma once

#include <memory>
#include <string>

#include "serve/serve_options.h"
#include "serve/served_tables.h"

namespace zzh::serve {

class http_listener;
class request_handler;

class http_server {
 public:
  /// A server over `tables` (which must outlive it) with `options`; it reads the built page now.
  http_server(served_tables& tables, serve_options options);
  ~http_server();
  http_server(const http_server&) = delete;
  http_server& operator=(const http_server&) = delete;

  /// Binds the address of the options (port 0: a free one). Returns the port, or -1 when the
  /// address cannot be bound (bind_error() says why).
  int bind();
  const std::string& bind_error() const { return m_bind_error; }
  /// Serves on the bound address until stop(); returns once the requests in flight have finished.
  /// False when it could not serve.
  bool run();
  /// Stops accepting connections and lets run() return after the requests in flight. Any thread may
  /// call it, before or during run().
  void stop();

  /// Loads the tables again and swaps them in (what SIGHUP and POST /api/v1/reload do).
  reload_outcome reload();

  /// The info document: version and the tables served.
  std::string info_json() const;

 private:
  const serve_options m_options;
  std::unique_ptr<request_handler> m_handler;
  std::unique_ptr<http_listener> m_listener;
  std::string m_bind_error;
};

}  // namespace zzh::serve
