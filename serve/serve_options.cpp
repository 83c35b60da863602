// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "serve/serve_options.h"

#include <charconv>

namespace zzh::serve {

// Splits at the last colon, or at "]:" when the text opens with a bracket, and stores host and
// port only after every check has passed, so a false return leaves both as they were. The host
// need only be non-empty; whether it names a real address is not checked here.
bool parse_listen(std::string_view listen, std::string& host, int& port) {
  std::string_view host_text;
  std::string_view port_text;
  if (!listen.empty() && listen.front() == '[') {
    const auto close = listen.find("]:");
    if (close == std::string_view::npos) return false;
    // For "[::1]:80" close is 4: the host is the 3 characters from index 1, the port text starts
    // at 6.
    host_text = listen.substr(1, close - 1);
    port_text = listen.substr(close + 2);
  } else {
    const auto colon = listen.rfind(':');
    if (colon == std::string_view::npos) return false;
    host_text = listen.substr(0, colon);
    port_text = listen.substr(colon + 1);
    if (host_text.find(':') != std::string_view::npos) return false;  // IPv6 needs its brackets
  }
  // The port in decimal digits alone: from_chars would also take "-0".
  if (host_text.empty() || port_text.empty() || port_text.size() > 5 ||
      port_text.find_first_not_of("0123456789") != std::string_view::npos)
    return false;
  int port_number = -1;
  const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port_number);
  if (ec != std::errc() || end != port_text.data() + port_text.size() || port_number < 0 ||
      port_number > 65535)
    return false;
  host = std::string(host_text);
  port = port_number;
  return true;
}

}  // namespace zzh::serve
