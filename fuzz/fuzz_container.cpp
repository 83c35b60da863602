// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the container codec with arbitrary bytes as "wincon.dll": open_container must not crash,
// decode_container must write its output exactly when it succeeds (and then the decoded text), and
// must leave an existing output file untouched when it fails. The same bytes, read as UTF-16 text
// and packed with build_container, must come back exactly, and cut short must be refused.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "data/decode_container.h"
#include "data/file_io.h"
#include "data/scrambled_file.h"
#include "util/text_utils.h"

namespace {

// One private folder for the whole run, removed when the fuzzer exits.
const std::filesystem::path& work_dir() {
  static const std::filesystem::path dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zzh-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(work_dir(), ec);
    });
    return std::filesystem::path(pattern);
  }();
  return dir;
}

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

std::u16string code_units(std::string_view bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return text;
}

// The run's own input files, written plainly: only the decoder's output needs to reach the disk.
void write_input(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(static_cast<bool>(out), "input written");
}

void decode_file(std::string_view bytes) {
  const auto container = work_dir() / "wincon.dll";
  const auto decoded = work_dir() / "temprundata.dll";
  constexpr std::string_view sentinel = "left by an earlier run";
  write_input(container, bytes);
  write_input(decoded, sentinel);
  int warnings = 0;
  const zzh::warning_sink warn = [&warnings](const std::u16string&, const std::u16string&) { ++warnings; };
  const bool ok = zzh::decode_container(zzh::utf8_to_u16(container.string()),
                                        zzh::utf8_to_u16(decoded.string()), false, warn);
  const auto plain = zzh::open_container(bytes);
  const auto written = zzh::read_file_bytes(decoded);
  check(written.has_value(), "output readable");
  check(ok == plain.has_value(), "decoding succeeds exactly when the bytes are a container");
  if (ok) {
    check(warnings == 0, "no warning on success");
    check(*written == zzh::u16_to_utf8(*plain), "output is the decoded payload");
  } else {
    check(warnings == 1, "one warning on failure");
    check(*written == sentinel, "failure leaves the output file as it was");
  }
}

void round_trip(std::string_view bytes) {
  // The first byte picks where the text splits into decoy and payload.
  if (bytes.empty()) return;
  const std::size_t split = static_cast<unsigned char>(bytes[0]) * 2u;
  bytes.remove_prefix(1);
  const std::u16string all = code_units(bytes);
  const std::u16string decoy = all.substr(0, std::min(split, all.size()));
  const std::u16string plain = all.substr(decoy.size());
  // A decoy that itself holds the marker would hide the payload; the shipped decoy never does.
  if (decoy.substr(0, zzh::scrambled_file::decoy_length).find(zzh::scrambled_file::marker) !=
      std::u16string::npos)
    return;
  const std::string built = zzh::build_container(plain, decoy);
  const auto back = zzh::open_container(built);
  check(back.has_value(), "a built container opens");
  check(*back == plain, "the payload comes back exactly");
  // Cut short by a code unit, as a copy that stopped at the end of a row may be, it opens no more.
  if (!plain.empty()) check(!zzh::open_container(built.substr(0, built.size() - 2)), "a cut container is refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  decode_file(bytes);
  round_trip(bytes);
  return 0;
}
