// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the container codec with arbitrary bytes as "wincon.dll": open_container must not crash,
// guf_decode_file must write its output exactly when it succeeds (and then the decoded text), and
// must leave an existing output file untouched when it fails. The same bytes, read as UTF-16 text
// and packed with build_container, must come back exactly.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "data/scrambled_file.h"
#include "util/text_utils.h"

namespace {

// One private folder for the whole run, removed when the fuzzer exits.
const std::filesystem::path& work_dir() {
  static const std::filesystem::path ldir = [] {
    std::string ls_template = (std::filesystem::temp_directory_path() / "zzh-fuzz-XXXXXX").string();
    if (mkdtemp(ls_template.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(work_dir(), ec);
    });
    return std::filesystem::path(ls_template);
  }();
  return ldir;
}

void check(bool lb_holds, const char* what) {
  if (!lb_holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

std::u16string as_code_units(std::string_view as_bytes) {
  std::u16string ls_text;
  for (std::size_t i = 0; i + 1 < as_bytes.size(); i += 2)
    ls_text.push_back(static_cast<char16_t>(static_cast<unsigned char>(as_bytes[i]) |
                                            (static_cast<unsigned char>(as_bytes[i + 1]) << 8)));
  return ls_text;
}

void decode_file(std::string_view as_bytes) {
  const auto lsrc = work_dir() / "wincon.dll";
  const auto ldec = work_dir() / "temprundata.dll";
  constexpr std::string_view sentinel = "left by an earlier run";
  check(static_cast<bool>(zzh::write_file_bytes(lsrc, as_bytes)), "container written");
  check(static_cast<bool>(zzh::write_file_bytes(ldec, sentinel)), "sentinel written");
  int li_warnings = 0;
  const zzh::warning_sink lo_warn = [&li_warnings](const std::u16string&, const std::u16string&) {
    ++li_warnings;
  };
  const bool lb_ok =
      zzh::guf_decode_file(zzh::utf8_to_u16(lsrc.string()), zzh::utf8_to_u16(ldec.string()), false, lo_warn);
  const auto lo_plain = zzh::open_container(as_bytes);
  const auto lo_written = zzh::read_file_bytes(ldec);
  check(lo_written.has_value(), "output readable");
  check(lb_ok == lo_plain.has_value(), "decoding succeeds exactly when the bytes are a container");
  if (lb_ok) {
    check(li_warnings == 0, "no warning on success");
    check(*lo_written == zzh::u16_to_utf8(*lo_plain), "output is the decoded payload");
  } else {
    check(li_warnings == 1, "one warning on failure");
    check(*lo_written == sentinel, "failure leaves the output file as it was");
  }
}

void round_trip(std::string_view as_bytes) {
  // The first byte picks where the text splits into decoy and payload.
  if (as_bytes.empty()) return;
  const std::size_t li_split = static_cast<unsigned char>(as_bytes[0]) * 2u;
  as_bytes.remove_prefix(1);
  const std::u16string ls_all = as_code_units(as_bytes);
  const std::u16string ls_decoy = ls_all.substr(0, std::min(li_split, ls_all.size()));
  const std::u16string ls_plain = ls_all.substr(ls_decoy.size());
  // A decoy that itself holds the marker would hide the payload; the shipped decoy never does.
  if (ls_decoy.substr(0, zzh::scrambled_file::decoy_length).find(zzh::scrambled_file::marker) !=
      std::u16string::npos)
    return;
  const auto lo_back = zzh::open_container(zzh::build_container(ls_plain, ls_decoy));
  check(lo_back.has_value(), "a built container opens");
  check(*lo_back == ls_plain, "the payload comes back exactly");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view ls_bytes(reinterpret_cast<const char*>(data), size);
  decode_file(ls_bytes);
  round_trip(ls_bytes);
  return 0;
}
