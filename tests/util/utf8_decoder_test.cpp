// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "util/utf8_decoder.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <iterator>
#include <random>
#include <string>

#include "util/text_utils.h"

namespace {

struct collector {
  std::u16string m_text;
  void put(char16_t c) { m_text.push_back(c); }
};

// The text decoded in two pieces cut at `cut` (and, with `cut2`, in three).
std::u16string decode_in_pieces(std::string_view bytes, std::size_t cut, std::size_t cut2) {
  zzh::utf8_decoder decoder;
  collector out;
  decoder.decode(bytes.substr(0, cut), out);
  decoder.decode(bytes.substr(cut, cut2 - cut), out);
  decoder.decode(bytes.substr(cut2), out);
  decoder.finish(out);
  return out.m_text;
}

// What utfcpp's replacing conversion gives: the form of damaged input the core keeps.
std::u16string utfcpp_reading(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::string clean;
  utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(clean), 0xFFFD);
  std::u16string out;
  utf8::unchecked::utf8to16(clean.begin(), clean.end(), std::back_inserter(out));
  return out;
}

}  // namespace

// Every kind of damage, each cut at every pair of places: the pieces give what the whole gives.
TEST(utf8_decoder, damaged_input_in_any_pieces) {
  const struct {
    const char* name;
    std::string bytes;
    std::u16string want;
  } cases[] = {
      {"plain", "a张𠮷", u"a张𠮷"},
      {"byte-order mark", "\xEF\xBB\xBF张", u"张"},
      {"byte-order mark later", "a\xEF\xBB\xBF", u"a\uFEFF"},
      {"half a byte-order mark", "\xEF\xBB!", u"\uFFFD!"},
      {"bad lead", "a\xFF!\x80", u"a\uFFFD!\uFFFD"},
      {"cut by a non-continuation", "\xE5\xBC!", u"\uFFFD!"},
      {"cut by the end", "a\xF0\xA0\xAE", u"a\uFFFD"},
      {"overlong with trailing continuations", "\xC0\x80\x80\x80!", u"\uFFFD!"},
      {"surrogate", "\xED\xA0\x80!", u"\uFFFD!"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD"},
      {"nul and controls", std::string("\0\t\r\n", 4), std::u16string(u"\0\t\r\n", 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zzh::utf8_to_u16(c.bytes), c.want) << c.name;
    EXPECT_EQ(utfcpp_reading(c.bytes), c.want) << c.name << " (utfcpp)";
    for (std::size_t i = 0; i <= c.bytes.size(); ++i)
      for (std::size_t j = i; j <= c.bytes.size(); ++j)
        ASSERT_EQ(decode_in_pieces(c.bytes, i, j), c.want) << c.name << " cut at " << i << ", " << j;
  }
}

// Random bytes biased towards UTF-8 lead and continuation bytes: the same reading as utfcpp's, and
// the same in pieces.
TEST(utf8_decoder, random_bytes_read_as_utfcpp_reads_them) {
  std::mt19937 rng(7);
  const unsigned char alphabet[] = {'a',  '\t', '\n', 0x80, 0xBF, 0xA0, 0x90, 0x8F, 0xC0, 0xC3,
                                    0xDF, 0xE0, 0xE5, 0xED, 0xEF, 0xBB, 0xF0, 0xF4, 0xF5, 0xFF};
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 12)(rng);
    for (std::size_t i = 0; i < size; ++i)
      bytes.push_back(static_cast<char>(alphabet[std::uniform_int_distribution<std::size_t>(0, 19)(rng)]));
    const std::u16string want = utfcpp_reading(bytes);
    ASSERT_EQ(zzh::utf8_to_u16(bytes), want) << testing::PrintToString(bytes);
    const std::size_t cut = std::uniform_int_distribution<std::size_t>(0, size)(rng);
    const std::size_t cut2 = std::uniform_int_distribution<std::size_t>(cut, size)(rng);
    ASSERT_EQ(decode_in_pieces(bytes, cut, cut2), want) << testing::PrintToString(bytes);
  }
}
