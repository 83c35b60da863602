// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <exception>
#include <filesystem>
#include <ios>
#include <new>
#include <streambuf>
#include <system_error>
#include <type_traits>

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

// A number as typed in decimal digits (a '-' before them for a signed one): CLI11 alone would also take
// "0x10", "010" as 8, "+5" and " 5".
template <typename Number>
bool read_decimal(const CLI::results_t& results, Number& value) {
  if (results.size() != 1) return false;
  const std::string& text = results.front();
  const std::size_t digits_from = std::is_signed_v<Number> && text.starts_with('-') ? 1 : 0;
  if (text.size() == digits_from || text.find_first_not_of("0123456789", digits_from) != std::string::npos)
    return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

template <typename Number>
option add_number_option(CLI::App& app, const std::string& name, Number& value,
                         const std::string& description, const char* type_name) {
  auto* added = app.add_option(
      name, [&value](const CLI::results_t& results) { return read_decimal(results, value); }, description);
  added->type_name(type_name);
  added->type_size(1);
  added->expected(1);
  added->run_callback_for_default();
  return option(added);
}

// What stopped a command, in words: an exception's own text is the library's, not the user's.
std::string failure_text(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::ios_base::failure& e) {
    return "a file could not be read or written (" + e.code().message() + ")";
  } catch (const std::filesystem::filesystem_error& e) {
    return "a file could not be read or written (" + e.code().message() + ")";
  } catch (const std::system_error& e) {
    return "the system refused to go on (" + e.code().message() + ")";
  } catch (...) {
    return "stopped by an unexpected error";
  }
}

// Hands every byte on to another stream buffer and keeps the system's reason for the first write
// that it refused (the stream itself keeps only that one failed).
class reason_keeping_buffer : public std::streambuf {
 public:
  explicit reason_keeping_buffer(std::streambuf* target) : m_target(target) {}
  std::streambuf* target() const { return m_target; }
  int error() const { return m_error; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    if (!traits_type::eq_int_type(m_target->sputc(traits_type::to_char_type(c)), traits_type::eof())) return c;
    keep_reason();
    return traits_type::eof();
  }
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    errno = 0;
    const std::streamsize written = m_target->sputn(bytes, count);
    if (written < count) keep_reason();
    return written;
  }
  int sync() override {
    errno = 0;
    const int synced = m_target->pubsync();
    if (synced != 0) keep_reason();
    return synced;
  }

 private:
  void keep_reason() {
    if (m_error == 0) m_error = errno;
  }
  std::streambuf* m_target;
  int m_error = 0;
};

}  // namespace

command_line::command_line(const std::string& description, const std::string& name)
    : m_root(std::make_unique<CLI::App>(description, name)) {}

command_line::~command_line() = default;

void command_line::set_version(const std::string& text) { m_root->set_version_flag("--version", text); }

void command_line::set_footer(const std::string& text) { m_root->footer(text); }

int command_line::run(std::span<const command> commands, const std::vector<std::string>& args,
                      const context& ctx) {
  reason_keeping_buffer out(ctx.out.rdbuf());
  ctx.out.rdbuf(&out);
  int status = run_parsed(commands, args, ctx);
  // Standard output that did not take every byte (a full disk, /dev/full) fails the run, whatever
  // the command printed: its answer is lost.
  const bool written = static_cast<bool>(ctx.out.flush());
  // Which also clears the stream's state.
  ctx.out.rdbuf(out.target());
  if (!written) {
    ctx.err << "zzh: cannot write standard output";
    if (out.error() != 0) ctx.err << ": " << std::generic_category().message(out.error());
    ctx.err << '\n';
    status = 1;
  }
  return status;
}

int command_line::run_parsed(std::span<const command> commands, const std::vector<std::string>& args,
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
  } catch (...) {
    // Out of memory on a huge table, a file the system cannot read: a message, not an abort.
    ctx.err << "zzh: " << failure_text(std::current_exception()) << "\n";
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
  auto* added = app.add_option(name, values, description);
  if (added->get_positional()) {
    // CLI11 reads a value in square brackets as a list ("[张,三]" two names, "[]" none,
    // "[美]马克·吐温[著]" the text inside the outer brackets) wherever more values may follow. A
    // positional argument takes every argument left without that: each one value as typed.
    added->allow_extra_args(false);
    added->expected(CLI::detail::expected_max_vector_size, CLI::detail::expected_max_vector_size);
    added->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  return option(added);
}

option add_option(CLI::App& app, const std::string& name, std::size_t& value,
                  const std::string& description) {
  return add_number_option(app, name, value, description, "UINT");
}

option add_option(CLI::App& app, const std::string& name, int& value, const std::string& description) {
  return add_number_option(app, name, value, description, "INT");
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
