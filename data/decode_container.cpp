// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/decode_container.h"

#include <optional>
#include <string>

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
char16_t shifted(char16_t c, std::int32_t position, bool encode) {
  const auto shift = static_cast<std::uint16_t>(position % shift_modulus);
  // The sum or difference is an int, and the cast keeps its low 16 bits: with a shift of 2, 0xFFFF
  // encodes to 0x0001, and 0x0001 - 2 = -1 decodes to 0xFFFF again.
  return static_cast<char16_t>(encode ? c + shift : c - shift);
}

// Appends content to data, shifting only the first scrambled_span units. Positions count from 1
// within content, not within data, so the prefix that build_container has already put there does
// not change the shifts.
void shift_span(std::u16string_view content, std::u16string& data, bool encode) {
  const std::size_t span = std::min<std::size_t>(content.size(), static_cast<std::size_t>(scrambled_span));
  data.reserve(data.size() + content.size());
  for (std::size_t i = 0; i < span; ++i)
    data.push_back(shifted(content[i], static_cast<std::int32_t>(i + 1), encode));
  data.append(content.substr(span));
}

std::string to_utf16le(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(2 + 2 * text.size());
  bytes.push_back(static_cast<char>(bom[0]));
  bytes.push_back(static_cast<char>(bom[1]));
  for (char16_t c : text) {
    // Low byte first whatever the byte order of the machine: 0x4E2D is written as 2D 4E.
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// The payload length that the text before the marker ends with (length_tag, digits, length_end),
// or std::nullopt when it ends otherwise (a container built before the length was written).
std::optional<std::size_t> carried_length(std::u16string_view before) {
  if (before.empty() || before.back() != length_end) return std::nullopt;
  before.remove_suffix(1);
  std::size_t digits = 0;
  // Digits are counted backwards from length_end; 19 of them stay below 10^19, which a 64-bit
  // size_t holds without overflow.
  while (digits < before.size() && digits < 19 && before[before.size() - 1 - digits] >= u'0' &&
         before[before.size() - 1 - digits] <= u'9')
    ++digits;
  if (digits == 0 || !before.substr(0, before.size() - digits).ends_with(length_tag)) return std::nullopt;
  std::size_t length = 0;
  // The digits are read left to right: "120" gives 1, 12, then 120.
  for (const char16_t digit : before.substr(before.size() - digits)) length = length * 10 + (digit - u'0');
  return length;
}

void warn_if(const warning_sink& warn, const char16_t* text) {
  // Calling an empty std::function would throw, so a caller without a sink is skipped here.
  if (warn) warn(damaged_title, text);
}

}  // namespace

// The length field must stand directly before the marker, because carried_length reads it
// backwards from there. It counts UTF-16 units, which the shift leaves unchanged in number.
std::string build_container(std::u16string_view plain, std::u16string_view decoy) {
  // A shorter decoy is taken whole: open_container searches for the marker and relies on no fixed
  // offset.
  std::u16string data(decoy.substr(0, static_cast<std::size_t>(decoy_length)));
  for (std::int32_t i = 0; i < padding_length; ++i) data.push_back(i % 2 == 0 ? u'\n' : u'\r');
  data.append(length_tag);
  for (const char digit : std::to_string(plain.size())) data.push_back(static_cast<char16_t>(digit));
  data.push_back(length_end);
  data.append(marker);
  shift_span(plain, data, true);
  return to_utf16le(data);
}

std::optional<std::u16string> open_container(std::string_view bytes) {
  // Characters are whole UTF-16 code units: an odd byte count is a damaged file.
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::size_t start = 0;
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == bom[0] &&
      static_cast<unsigned char>(bytes[1]) == bom[1])
    start = 2;
  std::u16string content((bytes.size() - start) / 2, u'\0');
  // The casts to unsigned char keep bytes from 0x80 up from being sign-extended and spoiling the
  // high half of the unit.
  for (std::size_t i = 0; i < content.size(); ++i)
    content[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[start + 2 * i]) |
                                       (static_cast<unsigned char>(bytes[start + 2 * i + 1]) << 8));
  // The first marker ends the prefix, so the same sequence later on belongs to the payload.
  const std::size_t pos = content.find(marker);
  if (pos == std::u16string::npos) return std::nullopt;
  const std::u16string_view payload = std::u16string_view(content).substr(pos + marker.size());
  const auto length = carried_length(std::u16string_view(content).substr(0, pos));
  // A container that says 100 but has lost its last unit carries 99 and is refused.
  if (length && *length != payload.size()) return std::nullopt;
  std::u16string data;
  shift_span(payload, data, false);
  return data;
}

bool decode_container(const std::u16string& src_file, const std::u16string& dec_file, bool way,
                      const warning_sink& warn) {
  // The input is read whole and converted before the output is touched, so each early return below
  // leaves dec_file as it was.
  const auto input = read_file_bytes(path_from_u16(src_file));
  if (!input) {
    warn_if(warn, damaged_text);
    return false;
  }
  std::string output;
  if (way) {
    const auto decoy = read_utf8_file(path_from_utf8(decoy_file));
    if (!decoy) {
      warn_if(warn, no_decoy_text);
      return false;
    }
    output = build_container(utf8_to_u16(*input), *decoy);
  } else {
    const auto plain = open_container(*input);
    if (!plain) {
      warn_if(warn, damaged_text);
      return false;
    }
    output = u16_to_utf8(*plain);
  }
  // The conversion of file_write to bool is explicit, hence the cast; the failed step and the
  // system's reason are dropped here.
  return static_cast<bool>(write_file_bytes(path_from_u16(dec_file), output));
}

}  // namespace zzh
