// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/run_cli.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>

namespace zzh::cli {

namespace {

constexpr const char* help_tail =
    "\nExit status: 0 ok, 1 the data could not be loaded or a step failed, 2 usage error.";

}  // namespace

int run_cli(const std::vector<std::string>& args, const context& ctx) {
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
      add_table_build_command(*table, ctx),
      add_table_export_command(*table, ctx),
      add_table_install_command(*table, ctx),
      add_table_uninstall_command(*table, ctx),
      add_info_command(app, ctx),
#ifdef ZZH_WITH_RECORDS
      add_marc_command(app, ctx),
      add_sheet_command(app, ctx),
#endif
  };
  std::string footer;
  for (const auto& command : commands) footer += command.usage;
  app.footer(footer + help_tail);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForVersion& e) {
    ctx.out << e.what() << "\n";
    return 0;
  } catch (const CLI::CallForHelp& e) {
    app.exit(e, ctx.out, ctx.err);
    return 0;
  } catch (const CLI::ParseError& e) {
    app.exit(e, ctx.out, ctx.err);
    return 2;
  }

  try {
    // The parsed subcommand runs; the root (numbering) runs when none was given.
    for (std::size_t i = 1; i < std::size(commands); ++i)
      if (commands[i].app->parsed()) return commands[i].run();
    return commands[0].run();
  } catch (const std::exception& e) {
    // Out of memory on a huge table: a message, not an abort.
    ctx.err << "zzh: " << e.what() << "\n";
    return 1;
  }
}

int run_cli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  return run_cli(args, context{in, out, err, false, program_folder(nullptr)});
}

}  // namespace zzh::cli
