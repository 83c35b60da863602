// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The floor of the service benchmark: the same HTTP library with the service's own transport
// settings (threads, timeouts, keep-alive, no delay, queue of pending connections), answering every
// GET with one fixed JSON body. The service's figure against this one is what numbering costs.
// Usage: zzh_serve_floor BODY_FILE   (prints "port N" on standard output, serves until killed)

#include <cstdio>
#include <string>

#include "data/file_io.h"
#include "serve/transport.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zzh_serve_floor BODY_FILE\n");
    return 2;
  }
  const auto body = zzh::read_file_bytes(argv[1]);
  if (!body) {
    std::fprintf(stderr, "zzh_serve_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  zzh::serve::listening_server server;
  zzh::serve::configure_transport(server, zzh::serve::serve_options{}, {});
  const std::string body = *body;
  server.Get(".*", [&body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0 || !server.widen_backlog()) return 1;
  std::printf("port %d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
