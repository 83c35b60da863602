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

// The text decoded in two pieces cut at li_cut (and, with li_cut2, in three).
std::u16string decode_in_pieces(std::string_view as_bytes, std::size_t li_cut, std::size_t li_cut2) {
  zzh::utf8_decoder lo_decoder;
  collector lo_out;
  lo_decoder.decode(as_bytes.substr(0, li_cut), lo_out);
  lo_decoder.decode(as_bytes.substr(li_cut, li_cut2 - li_cut), lo_out);
  lo_decoder.decode(as_bytes.substr(li_cut2), lo_out);
  lo_decoder.finish(lo_out);
  return lo_out.m_text;
}

// What utfcpp's replacing conversion gives: the form of damaged input the core keeps.
std::u16string utfcpp_reading(std::string_view as_bytes) {
  if (as_bytes.starts_with("\xEF\xBB\xBF")) as_bytes.remove_prefix(3);
  std::string ls_clean;
  utf8::replace_invalid(as_bytes.begin(), as_bytes.end(), std::back_inserter(ls_clean), 0xFFFD);
  std::u16string ls_out;
  utf8::unchecked::utf8to16(ls_clean.begin(), ls_clean.end(), std::back_inserter(ls_out));
  return ls_out;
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
  for (int li_round = 0; li_round < 3000; ++li_round) {
    std::string ls_bytes;
    const std::size_t li_size = std::uniform_int_distribution<std::size_t>(0, 12)(rng);
    for (std::size_t i = 0; i < li_size; ++i)
      ls_bytes.push_back(static_cast<char>(alphabet[std::uniform_int_distribution<std::size_t>(0, 19)(rng)]));
    const std::u16string ls_want = utfcpp_reading(ls_bytes);
    ASSERT_EQ(zzh::utf8_to_u16(ls_bytes), ls_want) << testing::PrintToString(ls_bytes);
    const std::size_t li_cut = std::uniform_int_distribution<std::size_t>(0, li_size)(rng);
    const std::size_t li_cut2 = std::uniform_int_distribution<std::size_t>(li_cut, li_size)(rng);
    ASSERT_EQ(decode_in_pieces(ls_bytes, li_cut, li_cut2), ls_want) << testing::PrintToString(ls_bytes);
  }
}
