// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service's HTTP server: the API routes over the served tables, the OpenAPI description, the
// browser page or the plain form, cross-origin answers for the origins allowed, and JSON errors for
// every refused request. It keeps no state of its own between requests, so several instances can
// serve behind one proxy.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "serve/served_tables.h"
#include "serve/transport.h"

namespace zzh::serve {

class listening_server;

class http_server {
 public:
  /// A server over `tables` (which must outlive it) with `options`; it reads the built page now.
  http_server(served_tables& tables, serve_options options);
  ~http_server();
  http_server(const http_server&) = delete;
  http_server& operator=(const http_server&) = delete;

  /// Binds the address of the options (port 0: a free one). Returns the port, or -1 when the
  /// address cannot be bound.
  int bind();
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
  void route();

  served_tables& m_tables;
  const serve_options m_options;
  const std::optional<std::string> m_page;
  std::unique_ptr<listening_server> m_server;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_running{false};
};

}  // namespace zzh::serve
