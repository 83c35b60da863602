// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/decode_container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "data/scrambled_file.h"
#include "tests/support/temp_dir.h"
#include "util/text_utils.h"

namespace sf = zzh::scrambled_file;
using zzh::u16;

namespace {

// These tests run containers through decode_container and compare the returned flag, the warnings
// and the files left on disk. Most containers are put together by hand from shifted, length and
// utf16le, so the decoder is checked against the layout itself and not just against
// build_container. decode_run does one decoding in its own folder and keeps the results for the
// table-driven cases. The sink collects texts through a captured this, so the warnings object must
// stay in place for as long as its sink is in use.
struct warnings {
  std::vector<std::u16string> texts;
  zzh::warning_sink sink() {
    return [this](const std::u16string& title, const std::u16string& text) {
      EXPECT_EQ(title, u"警告");
      texts.push_back(text);
    };
  }
};

const std::u16string damaged = u"数据库遭到破坏，请重新安装本系统进行修复!";

std::string utf16le(std::u16string_view text, bool bom = true) {
  std::string out = bom ? std::string("\xFF\xFE") : std::string();
  for (char16_t c : text) {
    // Low byte first: 甲 (U+7532) becomes the bytes 32 75.
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// Adds to each code unit its position, counted from 1, modulo shift_modulus: in u"ab", 'a' moves
// by 1 to 'b' and, with a modulus above 2, 'b' by 2 to 'd'. Code units past scrambled_span stay
// plain, and the cast wraps sums above 0xFFFF.
std::u16string shifted(std::u16string_view plain) {
  std::u16string out(plain);
  for (std::size_t i = 0; i < out.size() && i < static_cast<std::size_t>(sf::scrambled_span); ++i)
    out[i] = static_cast<char16_t>(out[i] + (i + 1) % sf::shift_modulus);
  return out;
}

// The payload's length as a container carries it right before the marker.
std::u16string length(std::size_t code_units) {
  return std::u16string(sf::length_tag) + u16(std::to_string(code_units)) + sf::length_end;
}

// count must not exceed the size: the unsigned difference would wrap and substr would return all
// the bytes.
std::string without_last_bytes(const std::string& bytes, std::size_t count) {
  return bytes.substr(0, bytes.size() - count);
}

// Runs the decoder in a fresh folder, as the window does, and returns the decoded file's bytes.
struct decode_run {
  zzh::test::temp_dir dir;
  warnings warned;
  bool ok = false;
  std::string decoded;
  bool written = false;

  explicit decode_run(std::string_view container) {
    dir.write("wincon.dll", container);
    const auto out = dir / "temprundata.dll";
    // The false asks for decoding; true would build a container from a plain table.
    ok = zzh::decode_container(u16((dir / "wincon.dll").string()), u16(out.string()), false, warned.sink());
    // Existence is recorded apart from the bytes, because the damaged cases must show that no file
    // was made, not merely an empty one.
    written = std::filesystem::exists(out);
    decoded = dir.read("temprundata.dll");
  }
};

}  // namespace

TEST(decode_container, round_trip_restores_every_code_unit) {
  zzh::test::temp_dir dir;
  // Supplementary-plane surnames (surrogate pairs), tabs, CR LF, and more text than the scrambled span.
  std::string plain = "𠮷\tji2\tA\t1234\t0\r\n张\tzhang1\tA\t5\t10\n";
  while (plain.size() < 3 * sf::scrambled_span) plain += "王\twang2\tB\t77\t3\n";
  dir.write("plain.txt", plain);
  dir.write("dbctrs7.txt", "a decoy\n");
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());  // the decoy is read from the current folder
  warnings warned;
  const bool packed = zzh::decode_container(u"plain.txt", u"wincon.dll", true, warned.sink());
  const bool unpacked = zzh::decode_container(u"wincon.dll", u"back.txt", false, warned.sink());
  // The old folder comes back before the ASSERTs, since a failing ASSERT returns at once and would
  // leave later tests running in the temporary folder.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(packed);
  ASSERT_TRUE(unpacked);
  EXPECT_TRUE(warned.texts.empty());
  EXPECT_EQ(dir.read("back.txt"), plain);
  const std::string container = dir.read("wincon.dll");
  EXPECT_EQ(container.substr(0, 2), "\xFF\xFE");
  const std::size_t length_digits = std::to_string(u16(plain).size()).size();
  // Two bytes of byte-order mark, then two bytes per code unit: 8 for the whole short decoy, the
  // padding, the length tag, its digits, 1 for the length's end, the marker and the payload.
  EXPECT_EQ(container.size(), 2 + 2 * (8 + sf::padding_length + sf::length_tag.size() + length_digits + 1 +
                                       sf::marker_length + u16(plain).size()));
}

TEST(decode_container, layout_of_a_built_container) {
  // Twice the length that is used, so the expected text also shows that the decoy is cut at
  // decoy_length.
  const std::u16string decoy(2 * sf::decoy_length, u'd');
  const std::string bytes = zzh::build_container(u"ab", decoy);
  std::u16string expected(sf::decoy_length, u'd');
  for (int i = 0; i < sf::padding_length; ++i) expected.push_back(i % 2 == 0 ? u'\n' : u'\r');
  expected += u"korvanedatalength\u001D2\u001E";
  expected += sf::marker;
  expected += shifted(u"ab");
  EXPECT_EQ(bytes, utf16le(expected));
}

TEST(decode_container, shift_wraps_around_the_code_unit_range) {
  // A braced list keeps the 0x0000, where a literal read as a C string would end. 0xFFFF moves by
  // 1 and wraps to 0x0000; the lone surrogate 0xD800 shows that code units are restored even when
  // they form no valid text.
  const std::u16string plain = {0xFFFF, 0xFFFE, 0x0000, 0xD800};
  const auto back = zzh::open_container(zzh::build_container(plain, u""));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, plain);
}

TEST(decode_container, decoding_cases) {
  const std::u16string marker(sf::marker);
  // Containers without a length are accepted, their payload running to the end of the file. A
  // length counts only directly before the marker: length(3) matches the three code units of 甲,
  // tab, 乙, while the 9 followed by junk is ignored although the payload has one.
  const struct {
    const char* what;
    std::string container;
    std::u16string want;
  } cases[] = {
      {"payload shorter than the span", utf16le(u"junk" + marker + shifted(u"甲\t乙")), u"甲\t乙"},
      {"marker at the very end", utf16le(u"junk" + marker), u""},
      {"no text before the marker", utf16le(marker + shifted(u"x")), u"x"},
      {"two markers: decoding starts after the first", utf16le(marker + shifted(marker + u"y")),
       marker + u"y"},
      {"no byte-order mark", utf16le(marker + shifted(u"z"), false), u"z"},
      {"the payload's length before the marker", utf16le(u"junk" + length(3) + marker + shifted(u"甲\t乙")),
       u"甲\t乙"},
      {"a length not right before the marker is decoy", utf16le(length(9) + u"junk" + marker + shifted(u"x")),
       u"x"},
  };
  for (const auto& c : cases) {
    decode_run run(c.container);
    EXPECT_TRUE(run.ok) << c.what;
    EXPECT_TRUE(run.warned.texts.empty()) << c.what;
    // The container holds UTF-16, but the decoded file is UTF-8.
    EXPECT_EQ(run.decoded, zzh::u16_to_utf8(c.want)) << c.what;
  }
}

TEST(decode_container, damaged_containers_warn_and_write_nothing) {
  // The four-unit payload 甲, tab, 乙, line feed contradicts both 8 and 2, so a mismatch either way
  // is damage. Cutting 8 bytes from the built container removes exactly the second row's four code
  // units; what remains ends in a whole row, and only the stored length gives it away. The UTF-8
  // marker is split into two literals because "\x1Fabc" would be read as one long hex escape.
  const struct {
    const char* what;
    std::string container;
  } cases[] = {
      {"empty file", ""},
      {"no marker", utf16le(u"张\tzhang1\tA\t1\t0\n")},
      {"the word without its control characters", utf16le(u"korvanedatastart张")},
      {"odd number of bytes", utf16le(std::u16string(sf::marker) + u"x") + "x"},
      {"marker in UTF-8",
       "korvanedatastart\x1D\x1E\x1F"
       "abc"},
      // Cut at the end of a row, or lengthened: the payload is not as long as the container says.
      {"cut short", utf16le(length(8) + std::u16string(sf::marker) + shifted(u"甲\t乙\n"))},
      {"lengthened", utf16le(length(2) + std::u16string(sf::marker) + shifted(u"甲\t乙\n"))},
      {"built and cut at the end of a row", without_last_bytes(zzh::build_container(u"甲\t乙\n丙\t丁\n", u"decoy"), 8)},
  };
  for (const auto& c : cases) {
    decode_run run(c.container);
    EXPECT_FALSE(run.ok) << c.what;
    // Comparing the whole vector also checks that the warning comes once.
    EXPECT_EQ(run.warned.texts, std::vector<std::u16string>{damaged}) << c.what;
    EXPECT_FALSE(run.written) << c.what;
  }
}

TEST(decode_container, unreadable_input_and_output) {
  zzh::test::temp_dir dir;
  warnings warned;
  EXPECT_FALSE(zzh::decode_container(u16((dir / "missing.dll").string()), u16((dir / "out").string()), false,
                                     warned.sink()));
  // A folder given as input counts as unreadable, like the missing file, and adds the same message
  // to the shared list.
  EXPECT_FALSE(
      zzh::decode_container(u16(dir.path().string()), u16((dir / "out").string()), false, warned.sink()));
  EXPECT_EQ(warned.texts, (std::vector<std::u16string>{damaged, damaged}));
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));

  // An output that cannot be written fails without a message.
  dir.write("wincon.dll", utf16le(std::u16string(sf::marker) + u"x"));
  std::filesystem::create_directory(dir / "outdir");
  EXPECT_FALSE(zzh::decode_container(u16((dir / "wincon.dll").string()), u16((dir / "outdir").string()),
                                     false, warned.sink()));
  // Still the two messages from the unreadable inputs.
  EXPECT_EQ(warned.texts.size(), 2u);
}

#ifndef _WIN32
// zzh unpack never writes through a symbolic link at its output: the link is replaced by the plain
// table, and the file it pointed to keeps its bytes.
TEST(decode_container, a_link_at_the_output_is_replaced_not_followed) {
  zzh::test::temp_dir dir;
  warnings warned;
  dir.write("wincon.dll", utf16le(std::u16string(sf::marker) + u"x"));
  dir.write("precious.txt", "keep\n");
  std::filesystem::create_symlink(dir / "precious.txt", dir / "plain.txt");
  EXPECT_TRUE(zzh::decode_container(u16((dir / "wincon.dll").string()), u16((dir / "plain.txt").string()), false,
                                    warned.sink()));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "plain.txt"));
  EXPECT_EQ(dir.read("precious.txt"), "keep\n");
  EXPECT_TRUE(warned.texts.empty());
}
#endif

TEST(decode_container, encoding_needs_the_decoy) {
  zzh::test::temp_dir dir;
  dir.write("plain.txt", "x\n");
  const auto cwd = std::filesystem::current_path();
  // The fresh folder holds no decoy, so the result does not depend on where the tests were
  // started.
  std::filesystem::current_path(dir.path());
  warnings warned;
  const bool ok = zzh::decode_container(u"plain.txt", u"wincon.dll", true, warned.sink());
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(ok);
  EXPECT_EQ(warned.texts, std::vector<std::u16string>{u"加密库dbctrs7.dll没有找到!"});
  EXPECT_FALSE(std::filesystem::exists(dir / "wincon.dll"));
}
