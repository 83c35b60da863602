// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-serve: author numbers over HTTP for a library's network, the program that `zzh serve` runs
// with its arguments unchanged. Its own program, so that zzh does not link the HTTP library; the
// data options and the data lookup are the command line's own (cli/tables.h).

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "cli/program_command_list.h"
#include "cli/tables.h"
#include "data/data_location.h"
#include "serve/run_service.h"
#include "serve/serve_options.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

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

void add_serve_options(CLI::App* app, serve_command_options* options) {
  add_data_option(*app, options->data_dir);
  auto& service = options->service;
  add_option(*app, "--listen", options->listen,
             "address and port (default 127.0.0.1:8080; port 0: any free)");
  add_option(*app, "--page", options->page,
             "the built browser page zzh.html to serve at / (default: zzh.html found as the data files are)");
  add_option(*app, "--threads", service.max_connections, "connections served at once (default 1024)")
      .check_range(std::size_t{1}, std::size_t{100000});
  add_option(*app, "--allow-origin", service.allowed_origins,
             "an origin whose pages may call the API from a browser (\"*\": any); repeatable");
  add_option(*app, "--max-body", service.max_body, "largest request body in bytes (default 1048576)")
      .check_positive();
  add_option(*app, "--max-names", service.max_names, "most names in one batch request (default 1000)")
      .check_positive();
  add_option(*app, "--timeout", service.timeout_seconds,
             "seconds a client may be idle or slow before it is disconnected (default 5)")
      .check_range(1, 3600);
  add_flag(*app, "--allow-reload", service.allow_reload,
           "let POST /api/v1/reload from this machine reload the tables (SIGHUP always does)");
}

}  // namespace

}  // namespace zzh::cli

int main(int argc, char** argv) {
  const zzh::cli::context ctx{std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                              zzh::program_folder(argc > 0 ? argv[0] : nullptr)};
  zzh::cli::serve_command_options options;
  // Named as zzh runs it, so that `zzh serve --help` reads as it always has.
  zzh::cli::command_line line(zzh::cli::serve_program_command.description, "zzh serve");
  zzh::cli::add_serve_options(&line.root(), &options);
  const zzh::cli::command commands[] = {
      {&line.root(), [&options, &ctx] { return zzh::cli::run_serve(options, ctx); }, ""}};
  return line.run(commands, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), ctx);
}
