// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/run_records.h"

#include <CLI/CLI.hpp>

#include "records/record_commands.h"

namespace zzh::cli {

int run_records(const std::vector<std::string>& args, const context& ctx) {
  // Named "zzh", as its commands are run, so that `zzh marc --help` reads as zzh's own.
  CLI::App app{"zzh-records - the record and sheet commands of zzh (zzh marc, zzh sheet)", "zzh"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("zzh-records ") + ZZH_VERSION);
  const command commands[] = {
      add_marc_command(app, ctx),
      add_sheet_command(app, ctx),
  };
  std::string footer;
  for (const auto& command : commands) footer += command.usage;
  app.footer(footer + exit_status_help);
  return run_commands(app, commands, args, ctx);
}

}  // namespace zzh::cli
