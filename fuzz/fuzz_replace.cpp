// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes uf_replace_str and uf_replace against the slow reading of the replace-all loop: find the
// search text from position 1, replace it, start again from position 1, until it no longer occurs.
// Wherever that model ends within its step budget the helpers must give the same text, which then
// holds no search text; where it does not end (the replacement holds the search text, or forms it
// anew with its neighbours) the helpers must still return.
//
// Input: three texts of UTF-16 code units (two bytes each), split by the first two bytes (lengths of
// the search text and the replacement in code units, modulo 8); the rest is the source.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "util/text_utils.h"

namespace {

void check(bool lb_holds, const char* what) {
  if (!lb_holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// The replace-all loop exactly as the rules state it; std::nullopt when it has not ended after
// li_budget replacements (a replacement that recreates its search text never ends).
std::optional<std::u16string> restart_model(std::u16string ls_text, const std::u16string& ls_from,
                                            const std::u16string& ls_to, int li_budget) {
  if (ls_from.empty()) return ls_text;
  for (int li_step = 0; li_step <= li_budget; ++li_step) {
    const std::size_t li_pos = ls_text.find(ls_from);
    if (li_pos == std::u16string::npos) return ls_text;
    ls_text.replace(li_pos, ls_from.size(), ls_to);
  }
  return std::nullopt;
}

std::u16string take_units(const std::uint8_t*& data, std::size_t& size, std::size_t li_units) {
  std::u16string ls_out;
  while (li_units-- > 0 && size >= 2) {
    ls_out.push_back(static_cast<char16_t>(data[0] | (data[1] << 8)));
    data += 2;
    size -= 2;
  }
  return ls_out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t li_from_length = data[0] % 8;
  const std::size_t li_to_length = data[1] % 8;
  data += 2;
  size -= 2;
  const std::u16string ls_from = take_units(data, size, li_from_length);
  const std::u16string ls_to = take_units(data, size, li_to_length);
  const std::u16string ls_source = take_units(data, size, size / 2);

  const std::u16string ls_str = zzh::uf_replace_str(ls_source, ls_from, ls_to);
  const bool lb_recreates = !ls_from.empty() && ls_to.find(ls_from) != std::u16string::npos;
  if (!lb_recreates) {
    // A replacement can also form its search text anew with its neighbours, and then the loop never
    // ends either; the helpers must still return, and are compared only where the model ends.
    const auto lo_model =
        restart_model(ls_source, ls_from, ls_to, 4 * static_cast<int>(ls_source.size()) + 16);
    if (lo_model) {
      check(ls_str == *lo_model, "uf_replace_str gives the restart-from-position-1 result");
      if (!ls_from.empty()) check(ls_str.find(ls_from) == std::u16string::npos, "no search text is left");
    }
  }
  // uf_replace: the one-character form of the same loop; a longer search text is replaced whole.
  check(zzh::uf_replace(ls_source, ls_from, ls_to) == ls_str, "uf_replace gives the same text");
  return 0;
}
