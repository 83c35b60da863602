// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The floor of start-up: the two shipped data files read whole and turned into UTF-16, nothing else.
// No start-up can do less, so both the in-process benchmark and the floor process measure this.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "util/text_utils.h"

namespace zzh::bench {

inline std::string read_whole(const std::filesystem::path& file) {
  std::string bytes;
  if (std::FILE* stream = std::fopen(file.c_str(), "rb")) {
    std::error_code ec;
    bytes.resize(static_cast<std::size_t>(std::filesystem::file_size(file, ec)));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), stream));
    std::fclose(stream);
  }
  return bytes;
}

struct floor_texts {
  std::u16string container;   // "wincon.dll" as the UTF-16LE code units it holds
  std::u16string dictionary;  // "chinaword.txt" decoded from UTF-8
};

inline floor_texts floor_work(const std::filesystem::path& dir) {
  floor_texts texts;
  const std::string bytes = read_whole(dir / "wincon.dll");
  texts.container.assign(bytes.size() / 2, u'\0');
  std::memcpy(texts.container.data(), bytes.data(), texts.container.size() * 2);  // UTF-16LE on x86
  texts.dictionary = utf8_to_u16(read_whole(dir / "chinaword.txt"));
  return texts;
}

}  // namespace zzh::bench
