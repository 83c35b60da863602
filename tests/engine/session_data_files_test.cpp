// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/decode_container.h"
#include "data/file_io.h"
#include "data/table_manifest.h"
#include "engine/table_loading.h"
#include "tests/support/temp_dir.h"
#include "util/sha256.h"
#include "util/text_utils.h"

namespace {

// Each file lies in only one of the two folders, so the paths found must come from different
// folders. Only paths are compared; the placeholder contents are never loaded.
TEST(data_files, found_in_takes_each_file_from_its_first_folder) {
  const zzh::test::temp_dir dir;
  std::filesystem::create_directories(dir / "bin");
  std::filesystem::create_directories(dir / "user");
  dir.write("user/wincon.dll", "own table");
  dir.write("bin/chinaword.txt", "dictionary");
  const auto files = zzh::data_files::found_in({dir / "bin", dir / "user"});
  EXPECT_EQ(files.container, dir / "user" / "wincon.dll");
  EXPECT_EQ(files.dictionary, dir / "bin" / "chinaword.txt");
}

TEST(data_files, a_file_no_folder_holds_is_reported_missing_in_the_first) {
  const zzh::test::temp_dir dir;
  std::filesystem::create_directories(dir / "bin");
  std::filesystem::create_directories(dir / "user");
  dir.write("user/chinaword.txt", "dictionary");
  const auto files = zzh::data_files::found_in({dir / "bin", dir / "user"});
  // The path still names a place in the first folder although nothing is there, which gives the
  // load below a definite file to report.
  EXPECT_EQ(files.container, dir / "bin" / "wincon.dll");
  bool missing_box = false;
  const auto result = zzh::load_tables(files, [&](const zzh::startup_message& m) {
    // Or-ed with the earlier value, so that a later message of another kind cannot clear it.
    missing_box = missing_box || m.what == zzh::startup_message::kind::missing_container;
  });
  EXPECT_TRUE(result.container_missing);
  EXPECT_TRUE(missing_box);
}

// A folder with the shipped tables, the container replaced by `container` when given.
struct shipped_folder {
  zzh::test::temp_dir dir;
  // Holds the shipped bytes even when another container is written to the folder. It is
  // initialised before the constructor body runs, which writes it.
  std::string container = zzh::read_file_bytes(ZZH_TEST_SHIPPED_DATA "/wincon.dll").value_or("");
  explicit shipped_folder(const std::string* other = nullptr) {
    dir.write("wincon.dll", other ? *other : container);
    dir.write("chinaword.txt", zzh::read_file_bytes(ZZH_TEST_SHIPPED_DATA "/chinaword.txt").value_or(""));
  }
  // Appends warnings only, one to a line, and leaves out other kinds of message; a caller that
  // loads twice clears the string in between.
  zzh::load_result load(std::u16string& warnings) const {
    return zzh::load_tables(zzh::data_files::in(dir.path()), [&warnings](const zzh::startup_message& m) {
      if (m.what == zzh::startup_message::kind::warning) warnings += m.text + u"\n";
    });
  }
};

// A container cut at an even byte count keeps its marker, but its table stops inside a row or at
// the end of one, short of the length the container carries: it is refused as a damaged one, not
// used with its last rows lost.
TEST(data_files, a_container_cut_short_is_refused) {
  const shipped_folder shipped;
  ASSERT_GT(shipped.container.size(), 100000u);
  const std::u16string plain = zzh::open_container(shipped.container).value_or(u"");
  const std::size_t payload_at = shipped.container.size() - 2 * plain.size();
  const std::size_t row_end = plain.find(u'\n', plain.size() / 2) + 1;
  for (const std::size_t cut : {payload_at + 2 * row_end, payload_at + 2 * (row_end - 3)}) {
    const std::string short_container = shipped.container.substr(0, cut);
    const shipped_folder folder(&short_container);
    std::u16string warnings;
    const auto result = folder.load(warnings);
    EXPECT_FALSE(result.usable()) << cut;
    EXPECT_TRUE(result.decode_failed) << cut;
    EXPECT_NE(warnings.find(zzh::decode_damaged_text), std::u16string::npos) << zzh::u16_to_utf8(warnings);
    EXPECT_FALSE(zzh::load_tables_from_bytes(short_container, "x\tx\n", nullptr).usable()) << cut;
  }
}

// A manifest beside the container that agrees says nothing; one that disagrees, or cannot be read,
// warns and keeps the tables from replacing others.
TEST(data_files, a_manifest_that_disagrees_warns_and_refuses_a_reload) {
  const shipped_folder folder;
  std::u16string warnings;
  // Loaded before any manifest is written, to learn the row count that the agreeing manifest must
  // state.
  const long rows = folder.load(warnings).tables->author_rows();
  const zzh::table_manifest agreeing{folder.container.size(), zzh::sha256_hex(folder.container), rows};
  zzh::table_manifest other_digest = agreeing;
  // Still 64 hex digits, the length of a SHA-256, so the manifest can be read and only the digest
  // differs.
  other_digest.sha256 = std::string(64, '0');
  zzh::table_manifest other_rows = agreeing;
  // One row too many, with size and digest left right, so that the warning can only be about the
  // rows.
  other_rows.rows += 1;
  const struct {
    std::string manifest;
    const char* warning;  // "": none
  } cases[] = {
      {zzh::manifest_text(agreeing), ""},
      {zzh::manifest_text(other_digest), "wincon.dll.manifest disagrees with wincon.dll (SHA-256)"},
      {zzh::manifest_text(other_rows), "wincon.dll.manifest disagrees with wincon.dll (rows)"},
      {"size 12\n", "wincon.dll.manifest cannot be read as a manifest"},
  };
  for (const auto& c : cases) {
    // Each case overwrites the manifest in the same folder, while the container and dictionary
    // stay as they were.
    folder.dir.write("wincon.dll.manifest", c.manifest);
    warnings.clear();
    const auto result = folder.load(warnings);
    const std::string said = zzh::u16_to_utf8(warnings);
    // Holds for every case: a bad manifest does not stop a first load, it only turns
    // usable_on_reload false.
    EXPECT_TRUE(result.usable()) << c.manifest;
    if (*c.warning == '\0') {
      EXPECT_TRUE(result.usable_on_reload()) << said;
      EXPECT_EQ(said, "");
    } else {
      EXPECT_FALSE(result.usable_on_reload()) << c.manifest;
      EXPECT_NE(said.find(c.warning), std::string::npos) << said;
    }
  }
}

}  // namespace
