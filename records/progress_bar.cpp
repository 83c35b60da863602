// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/progress_bar.h"

#include <string>

namespace zzh::cli {

// Draws a progress bar over itself on one terminal line and wipes it in finish(), which the
// destructor also calls.
progress_bar::progress_bar(std::ostream& err, bool lb_terminal) : m_err(err), m_terminal(lb_terminal) {}

progress_bar::~progress_bar() { finish(); }

void progress_bar::update(std::size_t li_done, std::size_t li_total) {
  if (!m_terminal || li_total == 0) return;
  const auto lo_now = std::chrono::steady_clock::now();
  // Redraws are at least 100 ms apart, so frequent calls stay cheap.
  if (lo_now - m_start < std::chrono::seconds(1) || lo_now - m_drawn < std::chrono::milliseconds(100)) return;
  m_drawn = lo_now;
  constexpr std::size_t width = 40;
  // For 3 of 8, 3 * 40 / 8 fills 15 of 40 places and shows 37%.
  const std::size_t li_filled = li_done >= li_total ? width : li_done * width / li_total;
  m_err << "\rzzh: [" << std::string(li_filled, '#') << std::string(width - li_filled, ' ') << "] "
        << (li_done >= li_total ? 100 : li_done * 100 / li_total) << "%" << std::flush;
  m_shown = true;
}

void progress_bar::finish() {
  if (!m_shown) return;
  m_err << "\r\x1B[K" << std::flush;
  m_shown = false;
}

}  // namespace zzh::cli
