// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/guf_decode_file.h"

#include "data/file_io.h"
#include "data/scrambled_file.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

using namespace scrambled_file;

constexpr const char16_t* damaged_title = decode_warning_title;
constexpr const char16_t* damaged_text = decode_damaged_text;
constexpr const char16_t* no_decoy_text = decode_no_decoy_text;

// Code-unit arithmetic wraps modulo 65536 both ways, so that decoding undoes encoding for every unit.
char16_t shifted(char16_t c, std::int32_t li_for, bool lb_encode) {
  // The shift depends only on the position, so both directions compute the same amount.
  const auto li_shift = static_cast<std::uint16_t>(li_for % shift_modulus);
  // The sum is formed as an int and cut back to 16 bits: with a shift of 5, decoding 2 gives -3,
  // stored as 0xFFFD, and encoding that gives 0x10002, stored as 2 again.
  return static_cast<char16_t>(lb_encode ? c + li_shift : c - li_shift);
}

// Appends to ls_data and leaves what it holds alone. Positions count from 1 at the start of
// ls_ctt, not of ls_data, so a payload shifts alike whatever stands before it.
void shift_span(std::u16string_view ls_ctt, std::u16string& ls_data, bool lb_encode) {
  // Capped at the text's length, which also keeps the substr below in range; units past the span
  // are copied unshifted.
  const std::size_t li_span = std::min<std::size_t>(ls_ctt.size(), static_cast<std::size_t>(scrambled_span));
  ls_data.reserve(ls_data.size() + ls_ctt.size());
  for (std::size_t i = 0; i < li_span; ++i)
    ls_data.push_back(shifted(ls_ctt[i], static_cast<std::int32_t>(i + 1), lb_encode));
  ls_data.append(ls_ctt.substr(li_span));
}

std::string to_utf16le(std::u16string_view ls_text) {
  std::string ls_bytes;
  ls_bytes.reserve(2 + 2 * ls_text.size());
  ls_bytes.push_back(static_cast<char>(bom[0]));
  ls_bytes.push_back(static_cast<char>(bom[1]));
  // Low byte first whatever the host's byte order: 0x4E2D goes out as 2D 4E.
  for (char16_t c : ls_text) {
    ls_bytes.push_back(static_cast<char>(c & 0xFF));
    ls_bytes.push_back(static_cast<char>(c >> 8));
  }
  return ls_bytes;
}

void warn_if(const warning_sink& warn, const char16_t* text) {
  if (warn) warn(damaged_title, text);
}

}  // namespace

std::string build_container(std::u16string_view as_plain, std::u16string_view as_decoy) {
  // A shorter decoy is taken whole and not filled up, which works because open_container searches
  // for the marker instead of using a fixed offset.
  std::u16string ls_data(as_decoy.substr(0, static_cast<std::size_t>(decoy_length)));
  for (std::int32_t i = 0; i < padding_length; ++i) ls_data.push_back(i % 2 == 0 ? u'\n' : u'\r');
  // The marker goes in unshifted, so that it can be found before anything is decoded.
  ls_data.append(marker);
  shift_span(as_plain, ls_data, true);
  return to_utf16le(ls_data);
}

std::optional<std::u16string> open_container(std::string_view as_bytes) {
  // Characters are whole UTF-16 code units: an odd byte count is a damaged file.
  if (as_bytes.size() % 2 != 0) return std::nullopt;
  std::size_t li_start = 0;
  // The byte-order mark is optional; without it the units start at byte 0.
  if (as_bytes.size() >= 2 && static_cast<unsigned char>(as_bytes[0]) == bom[0] &&
      static_cast<unsigned char>(as_bytes[1]) == bom[1])
    li_start = 2;
  std::u16string ls_ctt((as_bytes.size() - li_start) / 2, u'\0');
  for (std::size_t i = 0; i < ls_ctt.size(); ++i)
    ls_ctt[i] = static_cast<char16_t>(static_cast<unsigned char>(as_bytes[li_start + 2 * i]) |
                                      (static_cast<unsigned char>(as_bytes[li_start + 2 * i + 1]) << 8));
  // The first marker ends the prefix; a later one belongs to the payload. With nothing after it
  // the result is an empty text, not std::nullopt.
  const std::size_t li_pos = ls_ctt.find(marker);
  if (li_pos == std::u16string::npos) return std::nullopt;
  std::u16string ls_data;
  shift_span(std::u16string_view(ls_ctt).substr(li_pos + marker.size()), ls_data, false);
  return ls_data;
}

bool guf_decode_file(const std::u16string& ls_src_file, const std::u16string& ls_dec_file, bool lb_way,
                     const warning_sink& warn) {
  // The source is held in memory before the target is written, and every earlier failure returns
  // with the target untouched.
  const auto lo_input = read_file_bytes(path_from_u16(ls_src_file));
  if (!lo_input) {
    warn_if(warn, damaged_text);
    return false;
  }
  std::string ls_output;
  if (lb_way) {
    // Only encoding needs the decoy file; decoding works without it.
    const auto lo_decoy = read_utf8_file(path_from_utf8(decoy_file));
    if (!lo_decoy) {
      warn_if(warn, no_decoy_text);
      return false;
    }
    ls_output = build_container(utf8_to_u16(*lo_input), *lo_decoy);
  } else {
    const auto lo_plain = open_container(*lo_input);
    if (!lo_plain) {
      warn_if(warn, damaged_text);
      return false;
    }
    ls_output = u16_to_utf8(*lo_plain);
  }
  // A failed write shows only in the return value: no warning is sent.
  return static_cast<bool>(write_file_bytes(path_from_u16(ls_dec_file), ls_output));
}

}  // namespace zzh
