// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>

namespace zzh::cli {

option& option::required() {
  m_option->required();
  return *this;
}

option& option::check_range(std::size_t low, std::size_t high) {
  m_option->check(CLI::Range(low, high));
  return *this;
}

option& option::check_range(int low, int high) {
  m_option->check(CLI::Range(low, high));
  return *this;
}

option& option::check_positive() {
  m_option->check(CLI::PositiveNumber);
  return *this;
}

option& option::check_member(std::initializer_list<const char*> values) {
  // As a vector, as CLI11 makes of a braced list: it would keep an initializer_list itself, whose
  // array ends with this call. The words are literals, so their pointers stay valid.
  m_option->check(CLI::IsMember(std::vector<const char*>(values)));
  return *this;
}

option& option::one_value_each_time() {
  m_option->allow_extra_args(false);
  return *this;
}

namespace {

// The numbering's options that a command also has: given before the command's name, they are the
// command's too (zzh --data DIR sheet ... reads DIR's tables and usual readings).
constexpr const char* carried_options[] = {"--data", "--reading", "--readings"};

bool names_option(const std::vector<std::string>& args, const std::string& name) {
  return std::any_of(args.begin(), args.end(),
                     [&](const std::string& arg) { return arg == name || arg.starts_with(name + "="); });
}

}  // namespace

command_line::command_line(const std::string& description, const std::string& name)
    : m_root(std::make_unique<CLI::App>(description, name)) {}

command_line::~command_line() = default;

void command_line::set_version(const std::string& text) { m_root->set_version_flag("--version", text); }

void command_line::set_footer(const std::string& text) { m_root->footer(text); }

int command_line::run(std::span<const command> commands, const std::vector<std::string>& args,
                      const context& ctx) {
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    m_root->parse(reversed);
  } catch (const CLI::CallForVersion& e) {
    ctx.out << e.what() << "\n";
    return 0;
  } catch (const CLI::CallForHelp& e) {
    m_root->exit(e, ctx.out, ctx.err);
    return 0;
  } catch (const CLI::ParseError& e) {
    m_root->exit(e, ctx.out, ctx.err);
    return 2;
  }

  // The same for a command of this program, unless it is given its own.
  for (std::size_t i = 1; i < commands.size(); ++i) {
    if (!commands[i].app->parsed()) continue;
    for (const char* name : carried_options) {
      const CLI::Option* given = m_root->get_option_no_throw(name);
      CLI::Option* own = commands[i].app->get_option_no_throw(name);
      if (!given || !own || given->count() == 0 || own->count() > 0) continue;
      for (const auto& value : given->results()) own->add_result(value);
      own->run_callback();
    }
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

CLI::App& add_command(CLI::App& parent, const std::string& name, const std::string& description) {
  return *parent.add_subcommand(name, description);
}

void require_commands(CLI::App& app, std::size_t min, std::size_t max) { app.require_subcommand(min, max); }

CLI::App& add_pass_on_command(CLI::App& parent, const std::string& name, const std::string& description) {
  auto* app = parent.add_subcommand(name, description);
  app->set_help_flag();
  app->allow_extras();
  return *app;
}

std::vector<std::string> passed_on_args(const CLI::App& app) {
  const std::vector<std::string> rest = app.remaining();
  std::vector<std::string> args;
  const CLI::App* root = app.get_parent();
  for (const char* name : carried_options) {
    const CLI::Option* given = root ? root->get_option_no_throw(name) : nullptr;
    if (!given || given->count() == 0 || names_option(rest, name)) continue;
    for (const auto& value : given->results()) args.insert(args.end(), {name, value});
  }
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

option add_option(CLI::App& app, const std::string& name, std::string& value,
                  const std::string& description) {
  return option(app.add_option(name, value, description));
}

option add_option(CLI::App& app, const std::string& name, std::vector<std::string>& values,
                  const std::string& description) {
  return option(app.add_option(name, values, description));
}

option add_option(CLI::App& app, const std::string& name, std::size_t& value,
                  const std::string& description) {
  return option(app.add_option(name, value, description));
}

option add_option(CLI::App& app, const std::string& name, int& value, const std::string& description) {
  return option(app.add_option(name, value, description));
}

void add_flag(CLI::App& app, const std::string& name, bool& value, const std::string& description) {
  app.add_flag(name, value, description);
}

void add_word_option(CLI::App& app, const std::string& name, const std::string& description,
                     const std::string& type_name, std::initializer_list<const char*> words,
                     std::function<void(const std::string&)> on_value) {
  app.add_option_function<std::string>(name, std::move(on_value), description)
      ->type_name(type_name)
      ->transform(CLI::IsMember(std::vector<const char*>(words), CLI::ignore_case).description(""));
}

}  // namespace zzh::cli
