// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/commands/progress_bar.h"

#include <string>

namespace zzh::cli {

// Draws a text bar over a single terminal line: update repaints it in place, and finish, also run
// by the destructor, erases it if one was drawn.
progress_bar::progress_bar(std::ostream& err, bool terminal) : m_err(err), m_terminal(terminal) {}

progress_bar::~progress_bar() { finish(); }

void progress_bar::update(std::size_t done, std::size_t total) {
  if (!m_terminal || total == 0) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - m_start < std::chrono::seconds(1) || now - m_drawn < std::chrono::milliseconds(100)) return;
  m_drawn = now;
  constexpr std::size_t width = 40;
  // 300 of 1200 gives 300 * 40 / 1200 = 10 marks; a done beyond total counts as full, because
  // width - filled is unsigned and would wrap.
  const std::size_t filled = done >= total ? width : done * width / total;
  m_err << "\rzzh: [" << std::string(filled, '#') << std::string(width - filled, ' ') << "] "
        << (done >= total ? 100 : done * 100 / total) << "%" << std::flush;
  m_shown = true;
}

void progress_bar::finish() {
  if (!m_shown) return;
  m_err << "\r\x1B[K" << std::flush;
  m_shown = false;
}

}  // namespace zzh::cli
