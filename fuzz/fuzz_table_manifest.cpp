// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The manifest beside an installed table, which anyone who can write the user's data folder can
// change: any text is read or refused, never read past, and a manifest that is read writes out as
// text that reads back to the same manifest.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "data/table_manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = zzh::parse_manifest(text);
  if (manifest && zzh::parse_manifest(zzh::manifest_text(*manifest)) != manifest) {
    std::fprintf(stderr, "a manifest that does not read back as written\n");
    std::abort();
  }
  return 0;
}
