// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "zzh/codec.h"

#include <string>
#include <vector>

#include "cli/output_checks.h"
#include "data/decode_container.h"
#include "data/scrambled_file.h"
#include "util/text_utils.h"

namespace zzh::cli {

// Gives 2 when the output path is refused before any conversion, 1 when the codec fails, and 0 on
// success.
int run_codec(const codec_files& files, bool encode, const context& ctx) {
  // Packing reads the decoy from the current directory too.
  std::vector<std::string> inputs{files.from};
  if (encode) inputs.emplace_back(scrambled_file::decoy_file);
  // This has to come before the codec runs, since writing over an input would destroy it.
  if (!output_is_not_an_input("", files.to, inputs, ctx)) return 2;
  // Warnings are only printed; the exit status follows the codec's return value alone.
  const auto warn = [&ctx](const std::u16string& title, const std::u16string& text) {
    ctx.err << "zzh: " << u16_to_utf8(title) << ": " << u16_to_utf8(text) << "\n";
  };
  if (decode_container(utf8_to_u16(files.from), utf8_to_u16(files.to), encode, warn)) return 0;
  ctx.err << "zzh: " << (encode ? "pack" : "unpack") << " failed: " << files.to << " was not written\n";
  return 1;
}

}  // namespace zzh::cli
