// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-pack PLAIN DECOY CONTAINER: packs the plain author number table PLAIN (UTF-8, tab-separated)
// behind the decoy DECOY into the scrambled container CONTAINER, exactly as the container encoding
// of guf_decode_file does, but with every path given. The build uses it to make the shipped
// "wincon.dll". Exit status: 0 written, 1 a file could not be read or written, 2 usage.

#include <cstdio>
#include <string>

#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "util/text_utils.h"

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fputs("usage: zzh-pack PLAIN DECOY CONTAINER\n", stderr);
    return 2;
  }
  const auto lo_plain = zzh::read_file_bytes(zzh::path_from_utf8(argv[1]));
  if (!lo_plain) {
    std::fprintf(stderr, "zzh-pack: %s: cannot be read\n", argv[1]);
    return 1;
  }
  const auto lo_decoy = zzh::read_utf8_file(zzh::path_from_utf8(argv[2]));
  if (!lo_decoy) {
    std::fprintf(stderr, "zzh-pack: %s: cannot be read\n", argv[2]);
    return 1;
  }
  if (!zzh::write_file_bytes(zzh::path_from_utf8(argv[3]),
                             zzh::build_container(zzh::utf8_to_u16(*lo_plain), *lo_decoy))) {
    std::fprintf(stderr, "zzh-pack: %s: cannot be written\n", argv[3]);
    return 1;
  }
  return 0;
}
