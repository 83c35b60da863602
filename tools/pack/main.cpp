// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh-pack TABLE DECOY CONTAINER PLAIN: checks the author number table TABLE in the human form of
// `zzh table build` (header line, main numbers in plain decimal) with that command's checker, packs
// it behind the decoy DECOY into the scrambled container CONTAINER with that command's packer, and
// writes the plain table the container carries to PLAIN (by which loading recognises the shipped
// table). The build uses it to make the shipped "wincon.dll". Exit status: 0 written, 1 a problem
// in TABLE (then nothing is written) or a file that could not be read or written, 2 usage.

#include <cstdio>
#include <iostream>
#include <string>

#include "data/file_io.h"
#include "engine/check_author_table.h"
#include "engine/pack_author_table.h"
#include "util/text_utils.h"

int main(int argc, char* argv[]) {
  if (argc != 5) {
    std::fputs("usage: zzh-pack TABLE DECOY CONTAINER PLAIN\n", stderr);
    return 2;
  }
  const auto text = zzh::read_utf8_file(zzh::path_from_utf8(argv[1]));
  if (!text) {
    std::fprintf(stderr, "zzh-pack: %s: cannot be read\n", argv[1]);
    return 1;
  }
  const auto decoy = zzh::read_utf8_file(zzh::path_from_utf8(argv[2]));
  if (!decoy) {
    std::fprintf(stderr, "zzh-pack: %s: cannot be read\n", argv[2]);
    return 1;
  }
  const auto table = zzh::check_author_table(*text, argv[1], std::cerr);
  if (table.problems > 0) {
    std::cerr << "zzh-pack: " << zzh::count_text(table.problems, "problem", "problems") << "; " << argv[3]
              << " was not written\n";
    return 1;
  }
  for (const auto& [file, bytes] : {std::pair{argv[3], zzh::pack_author_table(table, *decoy)},
                                    std::pair{argv[4], zzh::u16_to_utf8(zzh::plain_author_table(table))}}) {
    if (!zzh::write_file_bytes(zzh::path_from_utf8(file), bytes)) {
      std::fprintf(stderr, "zzh-pack: %s: cannot be written\n", file);
      return 1;
    }
  }
  return 0;
}
