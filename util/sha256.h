// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// SHA-256 (FIPS 180-4) of bytes in memory, as lower-case hex. The core uses it to recognise the
// shipped author number table by its digest, which the build takes from the plain table it packs;
// it is small and standard C++ so that every build of the core, the browser page's too, has it.
#pragma once

#include <string>
#include <string_view>

namespace zzh {

/// The SHA-256 digest of `bytes` as 64 lower-case hex digits (the empty input gives
/// e3b0c442...b855, the digest of no bytes).
std::string sha256_hex(std::string_view bytes);

}  // namespace zzh
