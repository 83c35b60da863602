// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The one header of serve/ that includes the HTTP library, for the two files that speak it
// (transport.cpp and http_server.cpp): cpp-httplib compiled here, whole, without TLS or compression
// (serve/third_party/cpp-httplib/README.md says why), and what the service adds to its server.
#pragma once

#include <httplib.h>

#include <functional>

#include "serve/transport.h"

#if defined(CPPHTTPLIB_OPENSSL_SUPPORT) || defined(CPPHTTPLIB_ZLIB_SUPPORT) || \
    defined(CPPHTTPLIB_BROTLI_SUPPORT)
#error "the service speaks plain HTTP behind a TLS proxy: build cpp-httplib without TLS or compression"
#endif

namespace zzh::serve {

/// Applies the transport settings of options to server: a connection_pool of options.threads
/// threads (after_task runs on a worker after each connection), the timeouts, keep-alive, the body
/// limit, and no delay on small answers.
void configure_transport(httplib::Server& server, const serve_options& options,
                         std::function<void()> after_task);

/// The library's server with a queue of pending connections long enough for a burst of clients: the
/// library listens with a queue of 5, so that the sixth of many clients connecting at once waits
/// a second for its connection to be retried.
class listening_server : public httplib::Server {
 public:
  /// Lengthens the queue of the bound socket (call after binding); false when not bound.
  bool widen_backlog();
};

}  // namespace zzh::serve
