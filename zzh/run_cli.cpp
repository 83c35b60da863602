// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "zzh/run_cli.h"

#include <iostream>

#include "cli/command_line.h"
#include "data/data_location.h"
#include "zzh/program_commands.h"
#include "zzh/zzh_commands.h"

namespace zzh::cli {

int run_cli(const std::vector<std::string>& args, const context& ctx) {
  // A command of another program runs it straight away, with zzh's arguments as they came.
  if (const auto* program = program_command_for(args)) return run_program(*program, args, ctx);

  command_line line("zzh - author numbers (著者号) after the General Chinese Author Number Table", "zzh");
  auto& app = line.root();
  require_commands(app, 0, 1);
  line.set_version(std::string("zzh ") + ZZH_VERSION);
  auto* table = &add_command(app, "table", "bring your own author number table");
  require_commands(*table, 1, 1);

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
      add_program_command(*table, learn_program_command, ctx),
      add_info_command(app, ctx),
      add_program_command(app, marc_program_command, ctx),
      add_program_command(app, sheet_program_command, ctx),
  };
  std::string footer;
  for (const auto& command : commands) footer += command.usage;
  line.set_footer(footer + exit_status_help);
  // The parsed subcommand runs; the root (numbering) runs when none was given.
  return line.run(commands, args, ctx);
}

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  return run_cli(args, context{in, out, err, false, zzh::program_folder()});
}

int run_cli_on_standard_streams(const std::vector<std::string>& args, bool err_is_terminal, const char* argv0) {
  std::ios::sync_with_stdio(false);
  const context ctx{std::cin, std::cout, std::cerr, err_is_terminal, program_folder(argv0)};
  return run_cli(args, ctx);
}

}  // namespace zzh::cli
