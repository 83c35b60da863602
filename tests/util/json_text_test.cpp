// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The JSON string writer against the JSON library whose bytes the service's answers always had.

#include "util/json_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

std::string written(std::string_view text) {
  std::string out = "[";  // appended to what is there
  zzh::append_json_string(out, text);
  return out;
}

TEST(json_text, escapes_as_the_json_library_writes) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "",
      "张三",
      "say \"张\" \\ 三",
      "\b\t\n\f\r"s,
      "\0张\x01\x1f\x7f"s,
      "𠀀𪚥😀",                // four-byte UTF-8 (supplementary planes)
      "\u2028\u2029\ufeff\u200b",  // line and paragraph separators and BOM stay as they are
      "\\u0000",                 // a backslash escape already written out is text, not an escape
      "é</script>&<",
  };
  for (const auto& text : cases) EXPECT_EQ(written(text), "[" + nlohmann::json(text).dump()) << text;
  // Every ASCII byte, alone and between other text.
  for (int c = 0; c < 0x80; ++c) {
    const std::string one(1, static_cast<char>(c));
    EXPECT_EQ(written(one), "[" + nlohmann::json(one).dump()) << c;
    EXPECT_EQ(written("张" + one + "三"), "[" + nlohmann::json("张" + one + "三").dump()) << c;
  }
}

}  // namespace
