// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/table_manifest.h"

#include <gtest/gtest.h>

namespace {

// Checks a manifest's text form by a round trip and by texts that must be read or refused, then
// the naming of differing fields and the manifest's path. Both tests start from this sample, whose
// digest of 64 lower-case hex digits must itself be readable for the round trip to hold.
const zzh::table_manifest sample{123456, std::string(64, 'a'), 20345};

TEST(table_manifest, reads_what_it_writes_and_refuses_anything_else) {
  // A refused parse gives an empty optional, which equals no manifest, so this fails on refusal as
  // well as on a changed field.
  EXPECT_EQ(zzh::parse_manifest(zzh::manifest_text(sample)), sample);
  const std::string digest(64, 'a');
  // The two accepted texts show that CR LF, a blank line, another field order and a missing final
  // line feed are allowed; each refused text has a single fault, so its refusal can be pinned to
  // that.
  const struct {
    std::string text;
    bool read;
  } cases[] = {
      {"size 123456\r\nsha256 " + digest + "\r\n\r\nrows 20345\r\n", true},
      {"rows 20345\nsize 123456\nsha256 " + digest, true},
      {"size 123456\nsha256 " + digest + "\n", false},                       // no rows
      {"size 12x\nsha256 " + digest + "\nrows 1\n", false},                  // not digits
      {"size -1\nsha256 " + digest + "\nrows 1\n", false},                   // a sign
      {"size 99999999999999999999999\nsha256 " + digest + "\nrows 1\n", false},  // too large
      {"size 1\nsha256 " + std::string(64, 'A') + "\nrows 1\n", false},      // upper case
      {"size 1\nsha256 " + digest.substr(1) + "\nrows 1\n", false},          // 63 digits
      {"size 1\nsize 1\nsha256 " + digest + "\nrows 1\n", false},            // twice
      {"size 1\nsha256 " + digest + "\nrows 1\nnotes here\n", false},        // another line
      {"size  1\nsha256 " + digest + "\nrows 1\n", false},                   // two spaces
  };
  for (const auto& c : cases) EXPECT_EQ(zzh::parse_manifest(c.text).has_value(), c.read) << c.text;
}

TEST(table_manifest, names_what_differs) {
  zzh::table_manifest other = sample;
  EXPECT_EQ(zzh::manifest_differences(sample, other), "");
  other.size = 1;
  other.rows = 2;
  EXPECT_EQ(zzh::manifest_differences(sample, other), "size, rows");
  // Without this reset the size and rows changed above would be named too.
  other = sample;
  other.sha256[0] = 'b';
  EXPECT_EQ(zzh::manifest_differences(sample, other), "SHA-256");
  // The suffix is added after the full file name; ".dll" is not replaced.
  EXPECT_EQ(zzh::manifest_path("/x/wincon.dll"), std::filesystem::path("/x/wincon.dll.manifest"));
}

}  // namespace
