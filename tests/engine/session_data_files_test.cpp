// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/session.h"
#include "tests/support/temp_dir.h"

namespace {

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
  EXPECT_EQ(files.container, dir / "bin" / "wincon.dll");
  bool missing_box = false;
  const auto result = zzh::load_tables(files, [&](const zzh::startup_message& m) {
    missing_box = missing_box || m.what == zzh::startup_message::kind::missing_container;
  });
  EXPECT_TRUE(result.container_missing);
  EXPECT_TRUE(missing_box);
}

}  // namespace
