// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh: the command-line companion of the desktop program. Numbers author names in a batch (TSV or
// JSON lines), packs and unpacks the scrambled author number table, and builds a container from a
// library's own table. Everything but the process's own streams lives in run_cli(); this file
// hands them over on Windows.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "util/text_utils.h"
#include "zzh/run_cli.h"

// On Windows the arguments come as UTF-16 (the narrow ones are in the ANSI code page, which holds
// few Chinese names), and the streams carry the same bytes as on Linux: UTF-8, line feeds alone
// (binary mode). A console shows UTF-8 once its code page says so. A lone surrogate in an argument
// stays damaged, so that the name is read with U+FFFD and said to be not valid, as bad bytes are on
// Linux.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view arg(argv[i]);
    args.push_back(zzh::u16_to_utf8_keeping_lone_surrogates(std::u16string(arg.begin(), arg.end())));
  }
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  const bool err_is_terminal = _isatty(_fileno(stderr)) != 0;
  if (_isatty(_fileno(stdout)) != 0 || err_is_terminal) SetConsoleOutputCP(CP_UTF8);
  return zzh::cli::run_cli_on_standard_streams(args, err_is_terminal, nullptr);
}
