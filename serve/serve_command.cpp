// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh serve: author numbers over HTTP for a library's network (the service lives in serve/).

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/data_location.h"
#include "serve/run_service.h"
#include "tools/cli/commands.h"
#include "tools/cli/tables.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

constexpr const char* usage = R"(Service:
  zzh serve [--listen 127.0.0.1:8080] [--data DIR] [--threads N] [--allow-origin ORIGIN]
            [--page FILE] [--max-body BYTES] [--max-names N] [--timeout SECONDS]
  answers HTTP requests: GET /api/v1/number?name=NAME[&reading=READING],
  POST /api/v1/numbers (a JSON array of names), /api/v1/health, /api/v1/info,
  /api/v1/openapi.json, and at / the browser page zzh.html when it has been built (found as
  the data files are, or --page), else a plain form. SIGHUP (or POST /api/v1/reload from this
  machine) loads the tables again; SIGTERM stops after the requests in flight.
)";

struct serve_command_options {
  std::string data_dir;
  std::string listen = "127.0.0.1:8080";
  std::string page;
  serve::serve_options service;
};

int run_serve(serve_command_options& options, const context& ctx) {
  if (!serve::parse_listen(options.listen, options.service.host, options.service.port)) {
    ctx.err << "zzh: --listen: expected HOST:PORT or [IPV6]:PORT, got " << options.listen << "\n";
    return 2;
  }
  // The built browser page is found as the data files are, unless --page names it.
  options.service.page_file = options.page.empty() ? find_data_file(data_search_folders(ctx), "zzh.html")
                                                   : path_from_utf8(options.page);
  return serve::run_service(find_data_files(options.data_dir, ctx), options.service, ctx.err);
}

}  // namespace

command add_serve_command(CLI::App& root, const context& ctx) {
  auto lo_options = std::make_shared<serve_command_options>();
  auto* app = root.add_subcommand("serve", "answer author number requests over HTTP");
  add_data_option(*app, lo_options->data_dir);
  auto& lo_service = lo_options->service;
  app->add_option("--listen", lo_options->listen,
                  "address and port (default 127.0.0.1:8080; port 0: any free)");
  app->add_option(
      "--page", lo_options->page,
      "the built browser page zzh.html to serve at / (default: zzh.html found as the data files are)");
  app->add_option("--threads", lo_service.threads, "connections served at once (default 1024)")
      ->check(CLI::Range(std::size_t{1}, std::size_t{100000}));
  app->add_option("--allow-origin", lo_service.allowed_origins,
                  "an origin whose pages may call the API from a browser (\"*\": any); repeatable");
  app->add_option("--max-body", lo_service.max_body, "largest request body in bytes (default 1048576)")
      ->check(CLI::PositiveNumber);
  app->add_option("--max-names", lo_service.max_names, "most names in one batch request (default 1000)")
      ->check(CLI::PositiveNumber);
  app->add_option("--timeout", lo_service.timeout_seconds,
                  "seconds a client may be idle or slow before it is disconnected (default 5)")
      ->check(CLI::Range(1, 3600));
  return {app, [lo_options, &ctx] { return run_serve(*lo_options, ctx); }, usage};
}

}  // namespace zzh::cli
