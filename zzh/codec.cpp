// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "zzh/codec.h"

#include "data/decode_container.h"
#include "util/text_utils.h"

namespace zzh::cli {

int run_codec(const codec_files& files, bool encode, const context& ctx) {
  const auto warn = [&ctx](const std::u16string& title, const std::u16string& text) {
    ctx.err << "zzh: " << u16_to_utf8(title) << ": " << u16_to_utf8(text) << "\n";
  };
  if (decode_container(utf8_to_u16(files.from), utf8_to_u16(files.to), encode, warn)) return 0;
  ctx.err << "zzh: " << (encode ? "pack" : "unpack") << " failed: " << files.to << " was not written\n";
  return 1;
}

}  // namespace zzh::cli
