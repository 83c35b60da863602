// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The floor of the service benchmark: the service's own connections and limits (serve/http_listener.h:
// the reactor's threads, timeouts, keep-alive, no delay, queue of pending connections), answering
// every GET with one fixed JSON body. The service's figure against this one is what numbering costs.
// Usage: zzh_serve_floor BODY_FILE   (prints "port N" on standard output, serves until killed)

#include <cstdio>
#include <string>
#include <utility>

#include "data/file_io.h"
#include "serve/http_listener.h"
#include "serve/serve_options.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zzh_serve_floor BODY_FILE\n");
    return 2;
  }
  auto body = zzh::read_file_bytes(argv[1]);
  if (!body) {
    std::fprintf(stderr, "zzh_serve_floor: cannot read %s\n", argv[1]);
    return 1;
  }
  namespace serve = zzh::serve;
  // The service's default options on a free port of its address.
  serve::serve_options options;
  options.port = 0;
  serve::http_listener listener(
      options, [answer = std::move(*body)](const serve::http_request& req, serve::request_context&,
                                           serve::http_response& res) {
        res = serve::http_response();
        res.version(req.version());
        serve::set_answer(res, 200, answer, "application/json");
        res.keep_alive(req.keep_alive());
        res.prepare_payload();
      });
  std::string why;
  const int port = listener.bind(why);
  if (port <= 0) return 1;
  std::printf("port %d\n", port);
  std::fflush(stdout);
  return listener.run() ? 0 : 1;
}
