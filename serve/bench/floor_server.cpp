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
  const auto lo_body = zzh::read_file_bytes(argv[1]);
  if (!lo_body) {
    std::fprintf(stderr, "zzh_serve_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  zzh::serve::listening_server lo_server;
  zzh::serve::configure_transport(lo_server, zzh::serve::serve_options{}, {});
  const std::string ls_body = *lo_body;
  lo_server.Get(".*", [&ls_body](const httplib::Request&, httplib::Response& res) {
    res.set_content(ls_body, "application/json");
  });
  const int li_port = lo_server.bind_to_any_port("127.0.0.1");
  if (li_port <= 0 || !lo_server.widen_backlog()) return 1;
  std::printf("port %d\n", li_port);
  std::fflush(stdout);
  return lo_server.listen_after_bind() ? 0 : 1;
}
