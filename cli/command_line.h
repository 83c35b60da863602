// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The command lines of zzh, zzh-records and zzh-serve, with CLI11 behind this one header: CLI11 is
// header-only, and each file that included it spent most of its 10 to 16 s of compiling on it, so
// only command_line.cpp includes it and the commands declare their options through the functions
// below. Each passes its arguments to CLI11 as they are, so the help and the messages are CLI11's.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace CLI {
class Option;
}

namespace zzh::cli {

/// An option or positional argument that add_option added, for its constraints.
class option {
 public:
  explicit option(CLI::Option* added) : m_option(added) {}
  /// It must be given.
  option& required();
  /// Its value lies in [low, high] (shown as "in [low - high]", typed as the bounds are).
  option& check_range(std::size_t low, std::size_t high);
  option& check_range(int low, int high);
  /// Its value is a positive number.
  option& check_positive();
  /// Its value is one of values (string literals: they are kept as pointers).
  option& check_member(std::initializer_list<const char*> values);
  /// Each use takes one value (a repeatable option then needs its name before each value).
  option& one_value_each_time();

 private:
  CLI::Option* m_option;
};

/// A program's command line: its root command (named as the user types it), its subcommands and
/// their options, its parsing.
class command_line {
 public:
  command_line(const std::string& description, const std::string& name);
  ~command_line();
  command_line(const command_line&) = delete;
  command_line& operator=(const command_line&) = delete;

  CLI::App& root() { return *m_root; }
  /// --version prints text.
  void set_version(const std::string& text);
  /// The last lines of --help.
  void set_footer(const std::string& text);

  /// Parses args (without the program name) and runs the command named, or commands.front() when
  /// none was (the root's own). Returns its exit status; --help and --version print on ctx.out and
  /// return 0, a usage error returns 2 with the reason on ctx.err, an exception 1 after "zzh: ..."
  /// on ctx.err. Whatever the command returned, ctx.out is flushed at the end, and a write to it that
  /// failed returns 1 with "zzh: cannot write standard output" (and the system's reason) on ctx.err.
  int run(std::span<const command> commands, const std::vector<std::string>& args, const context& ctx);

 private:
  int run_parsed(std::span<const command> commands, const std::vector<std::string>& args, const context& ctx);

  std::unique_ptr<CLI::App> m_root;
};

/// A subcommand of parent.
CLI::App& add_command(CLI::App& parent, const std::string& name, const std::string& description);
/// app needs from min to max of its subcommands.
void require_commands(CLI::App& app, std::size_t min, std::size_t max);
/// A subcommand of parent that parses nothing and has no --help of its own: what follows it on the
/// command line is left for passed_on_args.
CLI::App& add_pass_on_command(CLI::App& parent, const std::string& name, const std::string& description);
/// The arguments a pass-on command left unparsed, in order.
std::vector<std::string> passed_on_args(const CLI::App& app);

/// An option ("--name") or positional argument ("NAME") of app, stored in value.
option add_option(CLI::App& app, const std::string& name, std::string& value,
                  const std::string& description = "");
option add_option(CLI::App& app, const std::string& name, std::vector<std::string>& values,
                  const std::string& description = "");
option add_option(CLI::App& app, const std::string& name, std::size_t& value,
                  const std::string& description = "");
option add_option(CLI::App& app, const std::string& name, int& value, const std::string& description = "");
/// A flag of app: value becomes true when it is given.
void add_flag(CLI::App& app, const std::string& name, bool& value, const std::string& description);
/// An option whose value is one of words (string literals) in any case, shown as type_name; on_value
/// takes the word as it is in words.
void add_word_option(CLI::App& app, const std::string& name, const std::string& description,
                     const std::string& type_name, std::initializer_list<const char*> words,
                     std::function<void(const std::string&)> on_value);

}  // namespace zzh::cli
