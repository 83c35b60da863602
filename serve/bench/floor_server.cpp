// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The floor of the service benchmark: the service's own connections and limits (serve/http_listener.h:
// the reactor's threads, timeouts, keep-alive, no delay, queue of pending connections), answering
// every GET with one fixed JSON body. The service's figure against this one is what numbering costs.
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
  const auto announce = [](int port) {
    std::printf("port %d\n", port);
    std::fflush(stdout);
  };
  return zzh::serve::serve_fixed_body(zzh::serve::serve_options{}, *body, announce) ? 0 : 1;
}
