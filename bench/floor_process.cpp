// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The floor process: the least that a start-up of zzh must do, as a whole program. It reads the two
// data files of a folder whole, turns them into UTF-16 and prints their lengths in code units, so
// that bench/run.sh can time `zzh 张三` against it in the same run.
//
// Usage: zzh_floor DIR

#include <cstdio>

#include "bench/floor.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: zzh_floor DIR\n", stderr);
    return 2;
  }
  const auto texts = zzh::bench::floor_work(zzh::path_from_utf8(argv[1]));
  std::printf("%zu %zu\n", texts.container.size(), texts.dictionary.size());
  return texts.container.empty() || texts.dictionary.empty() ? 1 : 0;
}
