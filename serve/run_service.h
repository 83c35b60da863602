// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The service as a process: load the tables, bind, serve until told to stop. SIGHUP loads the tables
// again and swaps them in (a table that does not load leaves the old one serving, and standard error
// says why); SIGTERM and SIGINT stop accepting, let the requests in flight finish, and end with 0.
#pragma once

#include <ostream>

#include "engine/table_loading.h"
#include "serve/serve_options.h"

namespace zzh::serve {

/// Serves the tables of `files` with `options` until SIGTERM or SIGINT; messages go to err as
/// "zzh: ...", the address served first ("zzh: serving http://HOST:PORT/ ..."). Returns the exit
/// status: 0 after a stop on request, 1 when the tables cannot be loaded or the address cannot be
/// bound. The three signals are blocked in the calling thread while it runs.
int run_service(const data_files& files, const serve_options& options, std::ostream& err);

}  // namespace zzh::serve
