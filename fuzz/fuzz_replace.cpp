// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes replace_all against the slow reading of the replace-all loop: find the
// search text from position 1, replace it, start again from position 1, until it no longer occurs.
// Wherever that model ends within its step budget replace_all must give the same text, which then
// holds no search text; where it does not end (the replacement holds the search text, or forms it
// anew with its neighbours) replace_all must still return.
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

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// The replace-all loop exactly as the rules state it; std::nullopt when it has not ended after
// `budget` replacements (a replacement that recreates its search text never ends).
std::optional<std::u16string> restart_model(std::u16string text, const std::u16string& from,
                                            const std::u16string& to, int budget) {
  if (from.empty()) return text;
  for (int step = 0; step <= budget; ++step) {
    const std::size_t pos = text.find(from);
    if (pos == std::u16string::npos) return text;
    text.replace(pos, from.size(), to);
  }
  return std::nullopt;
}

std::u16string take_units(const std::uint8_t*& data, std::size_t& size, std::size_t units) {
  std::u16string out;
  while (units-- > 0 && size >= 2) {
    out.push_back(static_cast<char16_t>(data[0] | (data[1] << 8)));
    data += 2;
    size -= 2;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t from_length = data[0] % 8;
  const std::size_t to_length = data[1] % 8;
  data += 2;
  size -= 2;
  const std::u16string from = take_units(data, size, from_length);
  const std::u16string to = take_units(data, size, to_length);
  const std::u16string source = take_units(data, size, size / 2);

  const std::u16string replaced = zzh::replace_all(source, from, to);
  const bool recreates = !from.empty() && to.find(from) != std::u16string::npos;
  if (!recreates) {
    // A replacement can also form its search text anew with its neighbours, and then the loop never
    // ends either; replace_all must still return, and is compared only where the model ends.
    const auto model = restart_model(source, from, to, 4 * static_cast<int>(source.size()) + 16);
    if (model) {
      check(replaced == *model, "replace_all gives the restart-from-position-1 result");
      if (!from.empty()) check(replaced.find(from) == std::u16string::npos, "no search text is left");
    }
  }
  return 0;
}
