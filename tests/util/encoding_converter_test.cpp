// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "util/encoding_converter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// GB18030 -> UTF-8 both ways of meeting a bad byte: replaced and read on (batch input), or the
// conversion stopped with the offset (sheets, which refuse the file).
TEST(encoding_converter, gb18030_to_utf8_replaces_or_stops_at_a_bad_byte) {
  const struct {
    const char* name;
    std::string bytes;
    std::string replaced;  // what convert_replacing gives
    bool valid;
    std::size_t bad_at;  // where convert stops, when not valid
  } cases[] = {
      {"two characters", "\xD5\xC5\xC8\xFD", "张三", true, 0},
      {"four-byte character", "\x95\x32\x82\x36", "𠀀", true, 0},
      {"ASCII", "a b", "a b", true, 0},
      {"empty", "", "", true, 0},
      {"bad lead byte read on after it", "\xD5\xC5\xFF\xC8\xFD", "张\xEF\xBF\xBD三", false, 2},
      {"half a character at the end", "\xD5\xC5\x81", "张\xEF\xBF\xBD", false, 2},
      {"bad second byte: only the first is lost", "\x81\x20x", "\xEF\xBF\xBD x", false, 0},
  };
  zzh::encoding_converter converter("UTF-8", "GB18030");
  ASSERT_TRUE(converter.known());
  for (const auto& c : cases) {
    std::string out = "old";
    EXPECT_EQ(converter.convert_replacing(c.bytes, out, replacement), c.valid) << c.name;
    EXPECT_EQ(out, c.replaced) << c.name;
    std::size_t bad_at = 99;
    EXPECT_EQ(converter.convert(c.bytes, out, bad_at), c.valid) << c.name;
    if (!c.valid) {
      EXPECT_EQ(bad_at, c.bad_at) << c.name;
    }
  }
}

// GB18030's four-byte sequence number `index` (81 30 81 30 is 0): the last byte counts 30..39, the
// third 81..FE, the second 30..39, the first from 81.
std::string four_byte_sequence(std::size_t index) {
  std::string four(4, '\0');
  four[3] = static_cast<char>(0x30 + index % 10), index /= 10;
  four[2] = static_cast<char>(0x81 + index % 126), index /= 126;
  four[1] = static_cast<char>(0x30 + index % 10), index /= 10;
  four[0] = static_cast<char>(0x81 + index);
  return four;
}

// Every four-byte sequence of the Basic Multilingual Plane reads as the build machine's iconv reads
// it, alone and within a text of two-byte characters, and one that iconv refuses is refused. On
// Windows the system's code page reads them otherwise or not at all (Wine's GBK left their digits in
// the names).
TEST(encoding_converter, gb18030_four_byte_sequences_read_as_iconv_reads_them) {
  std::ifstream characters(ZZH_GB18030_CHARACTERS, std::ios::binary);
  ASSERT_TRUE(characters);
  zzh::encoding_converter converter("UTF-8", "GB18030");
  std::string expected, out, text, text_read;
  std::size_t index = 0, differing = 0, refused = 0;
  for (; std::getline(characters, expected); ++index) {
    const std::string four = four_byte_sequence(index);
    std::size_t bad_at = 99;
    const bool read = converter.convert(four, out, bad_at);
    if (read != !expected.empty() || (read && out != expected) || (!read && bad_at != 0)) {
      if (++differing <= 5)
        ADD_FAILURE() << "sequence " << index << ": read as \"" << out << "\", not \"" << expected << "\"";
    }
    if (!read) {
      ++refused;
      continue;
    }
    text += four + "\xD5\xC5";  // 张
    text_read += expected + "张";
  }
  EXPECT_EQ(index, 39420u);
  EXPECT_EQ(differing, 0u);
  EXPECT_LT(refused, 100u);
  std::size_t bad_at = 0;
  EXPECT_TRUE(converter.convert(text, out, bad_at)) << bad_at;
  EXPECT_TRUE(out == text_read);
}

// The other direction, as sheets are written back, over more than one buffer of output.
TEST(encoding_converter, utf8_to_gb18030_round_trips_a_long_text) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "张三";
  zzh::encoding_converter to_gb("GB18030", "UTF-8"), from_gb("UTF-8", "GB18030");
  std::string gb, back;
  std::size_t bad_at = 0;
  ASSERT_TRUE(to_gb.convert(text, gb, bad_at));
  EXPECT_EQ(gb.size(), 20000u);
  ASSERT_TRUE(from_gb.convert(gb, back, bad_at));
  EXPECT_EQ(back, text);
  EXPECT_FALSE(to_gb.convert("ok\xFF", gb, bad_at));
  EXPECT_EQ(bad_at, 2u);
}

// A C library without the encoding: nothing converts strictly; read leniently, ASCII survives.
TEST(encoding_converter, an_unknown_encoding_converts_nothing) {
  zzh::encoding_converter converter("UTF-8", "NO-SUCH-ENCODING");
  EXPECT_FALSE(converter.known());
  std::string out;
  std::size_t bad_at = 99;
  EXPECT_FALSE(converter.convert("abc", out, bad_at));
  EXPECT_EQ(bad_at, 0u);
  EXPECT_FALSE(converter.convert_replacing("a\xD5\xC5", out, replacement));
  EXPECT_EQ(out, "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
