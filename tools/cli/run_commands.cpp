// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include <CLI/CLI.hpp>
#include <exception>

#include "tools/cli/commands.h"

namespace zzh::cli {

int run_commands(CLI::App& app, std::span<const command> commands, const std::vector<std::string>& args,
                 const context& ctx) {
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
    for (std::size_t i = 1; i < commands.size(); ++i)
      if (commands[i].app->parsed()) return commands[i].run();
    return commands.front().run();
  } catch (const std::exception& e) {
    // Out of memory on a huge table: a message, not an abort.
    ctx.err << "zzh: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace zzh::cli
