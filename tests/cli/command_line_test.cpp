// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the command line says when a command stops with an exception: a message in words and exit
// status 1, never the exception's own text (a library's, such as "basic_filebuf::underflow error
// reading the file").

#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ios>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

TEST(command_line, an_exception_is_said_in_words_with_exit_status_1) {
  const struct {
    std::function<void()> fail;
    const char* err;
  } cases[] = {
      {[] { throw std::bad_alloc(); }, "zzh: out of memory\n"},
      {[] { throw std::ios_base::failure("raw text", std::make_error_code(std::errc::io_error)); },
       "zzh: a file could not be read or written (Input/output error)\n"},
      {[] {
         throw std::filesystem::filesystem_error("raw text", "/raw",
                                                 std::make_error_code(std::errc::permission_denied));
       },
       "zzh: a file could not be read or written (Permission denied)\n"},
      {[] {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "raw text");
       },
       "zzh: the system refused to go on (Resource temporarily unavailable)\n"},
      {[] { throw std::runtime_error("raw text"); }, "zzh: stopped by an unexpected error\n"},
      {[] { throw 42; }, "zzh: stopped by an unexpected error\n"},
  };
  for (const auto& c : cases) {
    zzh::cli::command_line line("test", "zzh");
    const zzh::cli::command commands[] = {{&line.root(),
                                           [&c] {
                                             c.fail();
                                             return 0;
                                           },
                                           ""}};
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(line.run(commands, {}, zzh::cli::context{in, out, err, false, {}}), 1) << c.err;
    EXPECT_EQ(err.str(), c.err);
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
