// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/run_cli.h"

#include <CLI/CLI.hpp>

#include "tools/cli/program_commands.h"

#include "data/data_location.h"

namespace zzh::cli {

int run_cli(const std::vector<std::string>& args, const context& ctx) {
  // A command of another program runs it straight away, with zzh's arguments as they came.
  if (const auto* program = program_command_for(args)) return run_program(*program, args, ctx);

  CLI::App app{"zzh - author numbers (著者号) after the General Chinese Author Number Table", "zzh"};
  app.require_subcommand(0, 1);
  app.set_version_flag("--version", std::string("zzh ") + ZZH_VERSION);
  auto* table = app.add_subcommand("table", "bring your own author number table");
  table->require_subcommand(1);

  // The root's numbering first: its usage opens the help text.
  const command commands[] = {
      add_number_command(app, ctx),
      add_pack_command(app, ctx),
      add_unpack_command(app, ctx),
      add_program_command(app, serve_program_command, ctx),
      add_table_build_command(*table, ctx),
      add_table_export_command(*table, ctx),
      add_table_install_command(*table, ctx),
      add_table_uninstall_command(*table, ctx),
      add_info_command(app, ctx),
      add_program_command(app, marc_program_command, ctx),
      add_program_command(app, sheet_program_command, ctx),
  };
  std::string footer;
  for (const auto& command : commands) footer += command.usage;
  app.footer(footer + exit_status_help);
  // The parsed subcommand runs; the root (numbering) runs when none was given.
  return run_commands(app, commands, args, ctx);
}

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  return run_cli(args, context{in, out, err, false, zzh::program_folder()});
}

}  // namespace zzh::cli
