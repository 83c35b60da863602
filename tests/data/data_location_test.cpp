// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/data_location.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "util/text_utils.h"

namespace {

using paths = std::vector<std::filesystem::path>;

#ifdef _WIN32
// %APPDATA%\zzh, %PROGRAMDATA%\zzh, then the program's folder (which holds the shipped data); a
// missing or relative base is left out.
TEST(data_location, folders_in_lookup_order_on_windows) {
  // Unset and empty are different values of the optional, and the cases use both.
  const std::optional<std::string> unset;
  const struct {
    const char* name;
    zzh::data_environment env;
    paths want;
  } cases[] = {
      {"both set",
       {"C:\\Users\\li\\AppData\\Roaming", "C:\\ProgramData"},
       {"C:\\Users\\li\\AppData\\Roaming\\zzh", "C:\\ProgramData\\zzh", "C:\\Program Files\\zzh"}},
      {"unset, empty or relative values are ignored", {"", "ProgramData"}, {"C:\\Program Files\\zzh"}},
      {"a user's folder with Chinese characters",
       {"D:\\用户\\李\\AppData\\Roaming", unset},
       {zzh::path_from_utf8("D:\\用户\\李\\AppData\\Roaming\\zzh"), "C:\\Program Files\\zzh"}},
  };
  // Comparing whole vectors checks the order and that no extra folder slips in. The expected path
  // with Chinese characters goes through path_from_utf8 because Windows reads a narrow string in
  // the active code page.
  for (const auto& c : cases) EXPECT_EQ(zzh::data_folders("C:\\Program Files\\zzh", c.env), c.want) << c.name;
  EXPECT_EQ(zzh::user_data_folder({"C:\\Users\\li\\AppData\\Roaming", unset}),
            std::filesystem::path("C:\\Users\\li\\AppData\\Roaming\\zzh"));
  // The machine-wide folder never stands in for the user's own; an empty path means there is none.
  EXPECT_EQ(zzh::user_data_folder({unset, "C:\\ProgramData"}), std::filesystem::path());
}

TEST(data_location, reads_the_process_environment_on_windows) {
  const auto env = zzh::data_environment::current();
  // Asserted, because the next line dereferences it.
  ASSERT_TRUE(env.appdata);
  EXPECT_EQ(zzh::user_data_folder(env), zzh::path_from_utf8(*env.appdata) / "zzh");
  // Holds only while the test program is built into a folder named bin.
  EXPECT_EQ(zzh::program_folder().filename(), std::filesystem::path("bin"));
}
#else

// Sets an environment variable for one test and puts back what it was.
class scoped_env {
 public:
  // The old value is copied before the change, since setenv may invalidate the pointer getenv
  // returned. A null value removes the variable.
  scoped_env(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value != nullptr)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // A variable that was unset is removed again rather than left empty.
  ~scoped_env() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }
  // A copy would put the old value back a second time, perhaps over a later change.
  scoped_env(const scoped_env&) = delete;
  scoped_env& operator=(const scoped_env&) = delete;

 private:
  // Kept as a pointer, so the name must outlive the object; the tests pass string literals.
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(data_location, folders_in_lookup_order) {
  const std::optional<std::string> unset;
  const struct {
    const char* name;
    // Filled in the order XDG_DATA_HOME, XDG_DATA_DIRS, HOME.
    zzh::data_environment env;
    paths want;
  } cases[] = {
      {"defaults from HOME",
       {unset, unset, "/home/li"},
       {"/opt/zzh/bin", "/home/li/.local/share/zzh", "/usr/local/share/zzh", "/usr/share/zzh",
        "/opt/zzh/share/zzh"}},
      {"XDG_DATA_HOME before HOME; own system folders in their order",
       {"/data/li", "/srv/share:/usr/share/", "/home/li"},
       {"/opt/zzh/bin", "/data/li/zzh", "/srv/share/zzh", "/usr/share/zzh", "/opt/zzh/share/zzh"}},
      {"empty or relative values are ignored",
       {"rel/data", "::share:/usr/share", ""},
       {"/opt/zzh/bin", "/usr/share/zzh", "/opt/zzh/share/zzh"}},
      {"empty XDG_DATA_DIRS is the default list",
       {"", "", "/root"},
       {"/opt/zzh/bin", "/root/.local/share/zzh", "/usr/local/share/zzh", "/usr/share/zzh",
        "/opt/zzh/share/zzh"}},
  };
  // The program's folder comes first and the share/zzh beside it last: /opt/zzh/bin leads to
  // /opt/zzh/share/zzh. In the third case "::share:/usr/share" splits into two empty entries, a
  // relative one and /usr/share, and only the last is kept; with HOME empty too, no user folder
  // appears.
  for (const auto& c : cases) EXPECT_EQ(zzh::data_folders("/opt/zzh/bin", c.env), c.want) << c.name;
}

// From /usr/bin the share/zzh beside the program is /usr/share/zzh, which the default system list
// already holds. It's listed once, at the earlier place.
TEST(data_location, installed_program_lists_the_system_folder_once) {
  const zzh::data_environment env{std::nullopt, std::nullopt, "/home/li"};
  EXPECT_EQ(zzh::data_folders("/usr/bin", env),
            (paths{"/usr/bin", "/home/li/.local/share/zzh", "/usr/local/share/zzh", "/usr/share/zzh"}));
}

#endif

// The two names are found in different folders of the same list, so the search runs per file and
// doesn't settle on one folder for all.
TEST(data_location, each_file_from_the_first_folder_that_holds_it) {
  const zzh::test::temp_dir dir;
  const auto program_dir = dir / "bin", user_dir = dir / "user", system_dir = dir / "system";
  for (const auto& folder : {program_dir, user_dir, system_dir}) std::filesystem::create_directories(folder);
  dir.write("user/wincon.dll", "own table");
  dir.write("system/wincon.dll", "shipped table");
  dir.write("system/chinaword.txt", "dictionary");
  // A folder of the file's name is not the file.
  std::filesystem::create_directories(program_dir / "chinaword.txt");
  const paths folders{program_dir, user_dir, system_dir};

  // Both the user and the system folder hold this file; the earlier one wins.
  EXPECT_EQ(zzh::find_data_file(folders, "wincon.dll"), user_dir / "wincon.dll");
  EXPECT_EQ(zzh::find_data_file(folders, "chinaword.txt"), system_dir / "chinaword.txt");
  // Not found is an empty path, not an error, and an empty folder list gives the same.
  EXPECT_EQ(zzh::find_data_file(folders, "zzh-guide.html"), std::filesystem::path());
  EXPECT_EQ(zzh::find_data_file({}, "wincon.dll"), std::filesystem::path());
}

#ifndef _WIN32
TEST(data_location, reads_the_process_environment) {
  const zzh::test::temp_dir dir;
  const auto home_dir = (dir / "home").string(), dirs = (dir / "a").string() + ":" + (dir / "b").string();
  // XDG_DATA_HOME is removed because a value set on the machine running the test would take
  // precedence over HOME. The objects must live to the end of the test, as their destructors
  // restore the environment.
  const scoped_env home("HOME", home_dir.c_str()), data_home("XDG_DATA_HOME", nullptr),
      data_dirs("XDG_DATA_DIRS", dirs.c_str());
  const auto env = zzh::data_environment::current();
  EXPECT_EQ(zzh::user_data_folder(env), dir / "home" / ".local" / "share" / "zzh");
  // None of these folders has been created: data_folders lists candidates without checking that
  // they exist, and find_data_file does the looking.
  EXPECT_EQ(zzh::data_folders(dir / "bin", env), (paths{dir / "bin", dir / "home/.local/share/zzh",
                                                        dir / "a/zzh", dir / "b/zzh", dir / "share/zzh"}));
}

TEST(data_location, no_user_folder_without_an_absolute_base) {
  EXPECT_EQ(zzh::user_data_folder({std::nullopt, std::nullopt, std::nullopt}), std::filesystem::path());
  // An empty XDG_DATA_HOME falls through to HOME, and a relative HOME is refused as well, so the
  // result doesn't depend on the working directory.
  EXPECT_EQ(zzh::user_data_folder({"", std::nullopt, "relative/home"}), std::filesystem::path());
}
#endif

}  // namespace
