// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table install / uninstall and zzh info, run in-process as an installed program runs: its own
// folder holds no data, the shipped tables lie in a system data folder, and the user's data folder
// is a fresh one, all given through the run's environment.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/file_io.h"
#include "data/decode_container.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/temp_dir.h"
#include "zzh/run_cli.h"

namespace {

// The one row gives 张 the number 100 where the shipped table leads to 730 for 张三, so the printed
// number alone tells which table a run used: Z100 for this one, Z730 for the shipped one.
constexpr const char* own_table =
    "surname\treading\tsegment\tnumber\tsubtable\n"
    "张\tzhang1\tA\t100\t0\n";

using zzh::test::run_output;

// Lays out a small installed system under one temporary folder and runs commands against it.
// GoogleTest builds a new fixture object for each test, so SetUp lays the tree out again each time
// and tests don't depend on their order.
class table_install : public ::testing::Test {
 protected:
  // A fatal failure here keeps GoogleTest from running the test body, so no test goes on with a
  // half-built tree.
  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    // bin stays empty so that lookup passes over the program's folder. Under home nothing more is
    // made: install has to create .local/share/zzh itself, and a_bad_file_creates_no_user_folder
    // relies on its absence.
    for (const char* folder : {"bin", "home", "system/zzh"}) std::filesystem::create_directories(m_dir / folder);
    const auto plain = zzh::read_utf8_file(ZZH_FIXTURES "/authors.txt");
    ASSERT_TRUE(plain);
    // The shipped container is built from the plain-text fixture on the spot, so it goes through
    // the same container format that install and lookup read.
    m_dir.write("system/zzh/wincon.dll", zzh::build_container(*plain, u"decoy"));
    m_dir.write("system/zzh/chinaword.txt", zzh::read_file_bytes(ZZH_FIXTURES "/chinaword.txt").value_or(""));
  }

  // Standard input is empty, so a command that turned to it would meet its end at once. The
  // streams are locals that the context refers to; they must outlive the call, and their text is
  // taken only after it returns.
  run_output run(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    zzh::cli::context ctx{in, out, err, false, m_dir / "bin"};
    // The values stand for XDG_DATA_HOME, XDG_DATA_DIRS and HOME, in that order. With the first
    // unset, the user folder comes from HOME as home/.local/share/zzh, and the second gives
    // system/zzh. Setting them here keeps the tests away from the real user's folders.
    ctx.env = {std::nullopt, (m_dir / "system").string(), (m_dir / "home").string()};
    run_output output;
    output.status = zzh::cli::run_cli(args, ctx);
    output.out = out.str();
    output.err = err.str();
    return output;
  }

  // Returns the whole output row, such as 张三, a tab, Z730 and a line end, not the bare number. The
  // status is only expected, not asserted, so a failing run still returns what it printed for the
  // caller to compare.
  std::string number_of(const std::string& name) {
    const auto result = run({name});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  // Must stay the path that HOME gives in run(); otherwise the tests would look in a folder the
  // commands don't use.
  std::filesystem::path user_folder() const { return m_dir / "home/.local/share/zzh"; }

  // Names only, in a set, because a directory is listed in no fixed order.
  std::set<std::string> user_files() const {
    std::set<std::string> names;
    std::error_code ec;
    // With the error code passed, a folder that doesn't exist gives an empty range instead of an
    // exception, so the result is then the empty set.
    for (const auto& entry : std::filesystem::directory_iterator(user_folder(), ec))
      names.insert(entry.path().filename().string());
    return names;
  }

  zzh::test::temp_dir m_dir;
};

// The same name is numbered before install, after it and after uninstall: 730, 100, then 730
// again, which shows that the user folder comes before the system one and that the shipped table
// was left alone.
TEST_F(table_install, own_table_changes_the_number_until_uninstalled) {
  EXPECT_EQ(number_of("张三"), "张三\tZ730\n");
  const auto source_file = m_dir.write("own.tsv", own_table);

  const auto install = run({"table", "install", source_file.string()});
  ASSERT_EQ(install.status, 0) << install.err;
  // The whole set is compared, so a temporary file left behind by the install would fail here too.
  EXPECT_EQ(user_files(), (std::set<std::string>{"wincon.dll", "wincon.dll.manifest"}));
  EXPECT_EQ(number_of("张三"), "张三\tZ100\n");

  const auto uninstall = run({"table", "uninstall"});
  EXPECT_EQ(uninstall.status, 0) << uninstall.err;
  // Uninstall has to remove the emptied folder as well, not just the two files in it.
  EXPECT_FALSE(std::filesystem::exists(user_folder()));
  EXPECT_EQ(number_of("张三"), "张三\tZ730\n");
  // Nothing left to remove is no failure.
  EXPECT_EQ(run({"table", "uninstall"}).status, 0);
}

// A table given as text has to be built into a container, while one that is a container already is
// copied. Comparing the bytes would catch an install that unpacked and packed it again.
TEST_F(table_install, a_container_is_installed_byte_for_byte) {
  const auto source_file = m_dir.write("own.tsv", own_table);
  ASSERT_EQ(run({"table", "build", source_file.string(), (m_dir / "own.dll").string()}).status, 0);
  const auto result = run({"table", "install", (m_dir / "own.dll").string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(m_dir.read("home/.local/share/zzh/wincon.dll"), m_dir.read("own.dll"));
  EXPECT_EQ(number_of("张三"), "张三\tZ100\n");
}

// A good table is installed first, so each failing install has something to spoil: both the file
// names and the container's bytes are checked after every case.
TEST_F(table_install, a_bad_file_changes_nothing) {
  ASSERT_EQ(run({"table", "install", m_dir.write("own.tsv", own_table).string()}).status, 0);
  const std::string installed = m_dir.read("home/.local/share/zzh/wincon.dll");
  const struct {
    const char* name;
    std::string bytes;  // empty: the file does not exist
    const char* err;
  } cases[] = {
      {"missing.tsv", "", "missing.tsv: cannot be read"},
      {"short_row.tsv", "surname\treading\tsegment\tnumber\tsubtable\n张\tzhang1\tA\n", "short_row.tsv:2:"},
      {"no_rows.tsv", "surname\treading\tsegment\tnumber\tsubtable\n", "no_rows.tsv:1:"},
      {"notes.txt", "just some notes\n", "notes.txt:1:"},
      {"bad.dll", zzh::build_container(u"张\tzhang1\tA\tlots\t0\n", u"decoy"),
       "bad.dll (exported):2:"},
  };
  for (const auto& c : cases) {
    const auto path = c.bytes.empty() ? m_dir / c.name : m_dir.write(c.name, c.bytes);
    const auto result = run({"table", "install", path.string()});
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_NE(result.err.find(c.err), std::string::npos) << c.name << "\n" << result.err;
    EXPECT_EQ(user_files(), (std::set<std::string>{"wincon.dll", "wincon.dll.manifest"})) << c.name;
    EXPECT_EQ(m_dir.read("home/.local/share/zzh/wincon.dll"), installed) << c.name;
  }
  EXPECT_EQ(number_of("张三"), "张三\tZ100\n");
}

// The installed table's manifest tells a table changed since: its use warns.
TEST_F(table_install, a_table_changed_since_it_was_installed_warns) {
  ASSERT_EQ(run({"table", "install", m_dir.write("own.tsv", own_table).string()}).status, 0);
  const std::string manifest = m_dir.read("home/.local/share/zzh/wincon.dll.manifest");
  EXPECT_NE(manifest.find("size " + std::to_string(m_dir.read("home/.local/share/zzh/wincon.dll").size())),
            std::string::npos)
      << manifest;
  // The line end belongs to the match: without it, a count such as 10 would pass as well.
  EXPECT_NE(manifest.find("rows 1\n"), std::string::npos) << manifest;
  // No warning while table and manifest agree, so the one below can only come from the swap.
  EXPECT_EQ(run({"张三"}).err, "");
  // Only the table is replaced and the manifest stays, so size, hash and row count all disagree.
  // The run still numbers and exits with 0, since this is a warning.
  m_dir.write("home/.local/share/zzh/wincon.dll", m_dir.read("system/zzh/wincon.dll"));
  const auto changed = run({"张三"});
  EXPECT_EQ(changed.status, 0);
  EXPECT_NE(changed.err.find("wincon.dll.manifest disagrees with wincon.dll (size, SHA-256, rows)"), std::string::npos)
      << changed.err;
}

// A table installed as a link (by hand, or by another tool) is uninstalled too: the link goes, the
// file it points to stays.
TEST_F(table_install, uninstall_removes_a_linked_table) {
  const auto source_file = m_dir.write("own.tsv", own_table);
  ASSERT_EQ(run({"table", "build", source_file.string(), (m_dir / "own.dll").string()}).status, 0);
  std::filesystem::create_directories(user_folder());
  // The link is made directly, so there is no manifest beside it; uninstall must cope with that
  // too.
  std::filesystem::create_symlink(m_dir / "own.dll", user_folder() / "wincon.dll");
  EXPECT_EQ(number_of("张三"), "张三\tZ100\n");
  const auto uninstall = run({"table", "uninstall"});
  EXPECT_EQ(uninstall.status, 0) << uninstall.err;
  EXPECT_NE(uninstall.out.find("removed"), std::string::npos) << uninstall.out;
  // symlink_status looks at the link itself. A plain exists() follows it and would also say no for
  // a link left dangling.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(user_folder() / "wincon.dll")));
  EXPECT_TRUE(std::filesystem::is_regular_file(m_dir / "own.dll"));
  EXPECT_EQ(number_of("张三"), "张三\tZ730\n");
}

// Checks .local, the topmost folder an install would have to create, so a leftover parent folder
// is caught as well.
TEST_F(table_install, a_bad_file_creates_no_user_folder) {
  const auto result = run({"table", "install", m_dir.write("notes.txt", "just some notes\n").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(std::filesystem::exists(m_dir / "home/.local"));
}

TEST_F(table_install, info_names_the_files_in_use) {
  const auto shipped = run({"info"});
  EXPECT_EQ(shipped.status, 0) << shipped.err;
  const auto system_folder = (m_dir / "system/zzh").string();
  const auto container_size = std::to_string(std::filesystem::file_size(m_dir / "system/zzh/wincon.dll"));
  EXPECT_NE(shipped.out.find("container:  " + system_folder + "/wincon.dll (" + container_size + " bytes)"),
            std::string::npos)
      << shipped.out;
  EXPECT_NE(shipped.out.find("dictionary: " + system_folder + "/chinaword.txt"), std::string::npos) << shipped.out;
  EXPECT_NE(shipped.out.find("readings:   none (usual_readings.txt is in none of the folders"), std::string::npos)
      << shipped.out;

  // A library's own usual readings in its data folder are named and counted; a faulty file is not
  // used, with its line, and info fails.
  std::filesystem::create_directories(user_folder());
  const auto usual = user_folder() / "usual_readings.txt";
  { std::ofstream(usual) << "# ours\n曾=zeng1\n乐=yue4\n"; }
  const auto with_usual = run({"info"});
  EXPECT_EQ(with_usual.status, 0) << with_usual.err;
  // Two readings from three lines: the line starting with # isn't counted.
  EXPECT_NE(with_usual.out.find("readings:   " + usual.string() + " (2 usual readings)"), std::string::npos)
      << with_usual.out;
  { std::ofstream(usual) << "曾 zeng1\n"; }
  const auto faulty = run({"info"});
  EXPECT_EQ(faulty.status, 1);
  EXPECT_NE(faulty.out.find("readings:   not used: " + usual.string() + ":1: expected surname=reading"),
            std::string::npos)
      << faulty.out;
  // A batch says it before numbering, and goes on with the first readings.
  const auto numbered = run({"张三"});
  EXPECT_EQ(numbered.status, 0) << numbered.err;
  EXPECT_EQ(numbered.err,
            "zzh: usual readings not used: " + usual.string() +
                ":1: expected surname=reading, got \"曾 zeng1\"; polyphonic surnames take their "
                "first reading\n");
  // The faulty file alone makes info fail, so it has to go before the missing dictionary is tested
  // below; otherwise that exit status would prove nothing.
  std::filesystem::remove(usual);

  ASSERT_EQ(run({"table", "install", m_dir.write("own.tsv", own_table).string()}).status, 0);
  const auto own = run({"info"});
  EXPECT_NE(own.out.find("container:  " + (user_folder() / "wincon.dll").string()), std::string::npos)
      << own.out;
  // Each file is looked up on its own: the user's container doesn't hide the system folder's
  // dictionary.
  EXPECT_NE(own.out.find("dictionary: " + system_folder + "/chinaword.txt"), std::string::npos) << own.out;

  std::filesystem::remove(m_dir / "system/zzh/chinaword.txt");
  const auto missing = run({"info"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("dictionary: missing"), std::string::npos) << missing.out;
}

TEST_F(table_install, version) {
  const auto result = run({"--version"});
  EXPECT_EQ(result.status, 0);
  // rfind from position 0 can match only at the start, so this is a prefix test that fixes the
  // major version and leaves the rest free.
  EXPECT_EQ(result.out.rfind("zzh 1.", 0), 0u) << result.out;
}

}  // namespace
