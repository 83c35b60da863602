// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the help of zzh says about zzh serve, which zzh-serve runs: its line in the list of commands
// and its lines in the help's footer. Text only, so that zzh lists it without linking the service.
#pragma once

namespace zzh::cli {

inline constexpr const char* serve_description = "answer author number requests over HTTP";
inline constexpr const char* serve_usage = R"(Service:
  zzh serve [--listen 127.0.0.1:8080] [--data DIR] [--threads N] [--allow-origin ORIGIN]
            [--page FILE] [--max-body BYTES] [--max-names N] [--timeout SECONDS] [--allow-reload]
  answers HTTP requests: GET /api/v1/number?name=NAME[&reading=READING],
  POST /api/v1/numbers (a JSON array of names), /api/v1/health, /api/v1/info,
  /api/v1/openapi.json, and at / the browser page zzh.html when it has been built (found as
  the data files are, or --page), else a plain form. SIGHUP (or, with --allow-reload, POST
  /api/v1/reload from this machine) loads the tables again; SIGTERM stops after the requests in flight.
)";

}  // namespace zzh::cli
