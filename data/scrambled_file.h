// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Layout of the scrambled container "wincon.dll" that carries the author number table, and the four
// counts of its scrambler. The container is stored as UTF-16LE with a byte-order mark, because the
// shift can move a code unit into the surrogate range and UTF-8 cannot carry a lone surrogate.
//
// In UTF-16 code units, after the byte-order mark (bytes FF FE):
//
//   offset                          length                 content
//   0                               <= decoy_length        start of the decoy file "dbctrs7.txt"
//   decoy                           padding_length         LF, CR, LF, CR ... (starting with LF)
//   decoy + padding                 19 + digits            the payload's length: "korvanedatalength"
//                                                          U+001D, its decimal digits, U+001E
//   ... + length                    19 (marker_length)     "korvanedatastart" U+001D U+001E U+001F
//   ... + 19                        rest of the file       payload: the plain table text; code unit i
//                                                          (1-based, i <= scrambled_span) carries
//                                                          + (i % shift_modulus), modulo 65536
//
// Decoding looks for the first marker; what stands before it is ignored, except the length right
// before it, when there is one: a payload of another length is a container cut short (also at the
// end of a row) or lengthened. Containers built before the length was written have none and are
// read as they stand, and a decoder that knows nothing of it passes over it with the decoy.
#pragma once

#include <cstdint>
#include <string_view>

namespace zzh::scrambled_file {

/// How many code units at the start of the payload are shifted.
constexpr std::int32_t scrambled_span = 4096;
/// The shift of payload code unit i is i % shift_modulus.
constexpr std::int32_t shift_modulus = 97;
/// The most code units of the decoy file placed in front of the marker (encoding only).
constexpr std::int32_t decoy_length = 512;
/// The number of line-end code units between the decoy and the marker (encoding only).
constexpr std::int32_t padding_length = 64;

/// The marker that opens the payload.
constexpr std::u16string_view marker = u"korvanedatastart\u001D\u001E\u001F";
constexpr std::int32_t marker_length = 19;
static_assert(marker.size() == marker_length);

/// The payload's length, written between the padding and the marker: length_tag, the length in
/// code units in decimal digits, length_end.
constexpr std::u16string_view length_tag = u"korvanedatalength\u001D";
constexpr char16_t length_end = u'\u001E';

/// The byte-order mark that starts the container file (UTF-16LE).
constexpr unsigned char bom[2] = {0xFF, 0xFE};

/// The decoy file, read from the current directory when a container is built.
constexpr std::string_view decoy_file = "dbctrs7.txt";

}  // namespace zzh::scrambled_file
