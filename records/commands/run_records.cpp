// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/commands/run_records.h"

#include "records/commands/record_commands.h"
#include "cli/command_line.h"

namespace zzh::cli {

int run_records(const std::vector<std::string>& args, const context& ctx) {
  // Named "zzh", as its commands are run, so that `zzh marc --help` reads as zzh's own.
  command_line line("zzh-records - the record and sheet commands of zzh (zzh marc, zzh sheet)", "zzh");
  auto& app = line.root();
  require_commands(app, 1, 1);
  line.set_version(std::string("zzh-records ") + ZZH_VERSION);
  auto* table = &add_command(app, "table", "bring your own author number table");
  require_commands(*table, 1, 1);
  const command commands[] = {
      add_marc_command(app, ctx),
      add_sheet_command(app, ctx),
      add_learn_command(*table, ctx),
  };
  std::string footer;
  for (const auto& command : commands) footer += command.usage;
  line.set_footer(footer + exit_status_help);
  return line.run(commands, args, ctx);
}

}  // namespace zzh::cli
