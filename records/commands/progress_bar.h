// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// A progress bar on standard error for long record and sheet runs: shown only on a terminal and only
// once the run has taken a second, redrawn at most ten times a second, and cleared at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>

namespace zzh::cli {

class progress_bar {
 public:
  /// `terminal` false: the bar never shows.
  progress_bar(std::ostream& err, bool terminal);
  ~progress_bar();
  /// `done` of `total` (bytes or rows) are done.
  void update(std::size_t done, std::size_t total);
  /// Clears the bar, so the summary starts on a clean line.
  void finish();

 private:
  std::ostream& m_err;
  bool m_terminal;
  bool m_shown = false;
  std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point m_drawn{};
};

}  // namespace zzh::cli
