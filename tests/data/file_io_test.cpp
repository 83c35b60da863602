// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/file_io.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The names in a folder, sorted: a temporary file left behind shows up here.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

#ifndef _WIN32
unsigned mode_of(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 0777;
}

// Sets the umask for one test and puts the old one back.
class with_umask {
 public:
  explicit with_umask(mode_t mask) : m_previous(::umask(mask)) {}
  ~with_umask() { ::umask(m_previous); }
  with_umask(const with_umask&) = delete;
  with_umask& operator=(const with_umask&) = delete;

 private:
  mode_t m_previous;
};
#endif

}  // namespace

// Permissions, links and devices as POSIX has them; Windows gives a new file its folder's.
#ifndef _WIN32
// A new file gets the permissions of any new file, whichever way it is written (the XLSX writer
// once left its output owner-only beside a CSV readable by all); nothing else stays in the folder.
TEST(file_io, a_new_file_gets_the_umask_permissions_and_nothing_is_left_beside_it) {
  const struct {
    mode_t mask;
    unsigned want;
  } cases[] = {{022, 0644}, {077, 0600}, {002, 0664}};
  for (const auto& c : cases) {
    const with_umask mask(c.mask);
    const zzh::test::temp_dir dir;
    ASSERT_TRUE(zzh::write_file_bytes(dir / "out.csv", "a,b\n")) << c.mask;
    // A writer that makes the file anew, owner-only, as a library writing to a file name may.
    ASSERT_TRUE(zzh::write_file_with(dir / "out.xlsx", [](const fs::path& file) {
      fs::remove(file);
      std::ofstream(file) << "PK";
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
      return true;
    })) << c.mask;
    EXPECT_EQ(mode_of(dir / "out.csv"), c.want) << c.mask;
    EXPECT_EQ(mode_of(dir / "out.xlsx"), c.want) << c.mask;
    EXPECT_EQ(dir.read("out.csv"), "a,b\n");
    EXPECT_EQ(dir.read("out.xlsx"), "PK");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out.csv", "out.xlsx"}));
  }
}

// Each way of writing: whole bytes, a stream, a writer that needs a name.
const struct {
  const char* name;
  zzh::file_write (*write)(const fs::path&, const std::string&);
} writers[] = {
    {"bytes", [](const fs::path& file, const std::string& bytes) { return zzh::write_file_bytes(file, bytes); }},
    {"stream",
     [](const fs::path& file, const std::string& bytes) {
       return zzh::write_file_stream(file, [&bytes](std::ostream& out) { return static_cast<bool>(out << bytes); });
     }},
    {"name",
     [](const fs::path& file, const std::string& bytes) {
       return zzh::write_file_with(file, [&bytes](const fs::path& name) {
         return static_cast<bool>(std::ofstream(name, std::ios::binary) << bytes);
       });
     }},
};

// A replaced file keeps its permissions (an owner-only file stays owner-only); a symbolic link in
// the target's place is replaced by the new file, and what it pointed to is never written through.
TEST(file_io, a_replaced_file_keeps_its_permissions_and_a_link_is_replaced_not_followed) {
  const with_umask mask(022);
  for (const auto& writer : writers) {
    const zzh::test::temp_dir dir;
    dir.write("private.tsv", "old\n");
    fs::permissions(dir / "private.tsv", fs::perms::owner_read | fs::perms::owner_write);
    dir.write("shared.tsv", "old\n");
    fs::permissions(dir / "shared.tsv", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    dir.write("victim.tsv", "keep\n");
    fs::permissions(dir / "victim.tsv", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("victim.tsv", dir / "link.tsv");
    ASSERT_TRUE(writer.write(dir / "private.tsv", "new\n")) << writer.name;
    ASSERT_TRUE(writer.write(dir / "shared.tsv", "new\n")) << writer.name;
    ASSERT_TRUE(writer.write(dir / "link.tsv", "new\n")) << writer.name;
    EXPECT_EQ(dir.read("private.tsv"), "new\n") << writer.name;
    EXPECT_EQ(mode_of(dir / "private.tsv"), 0600u) << writer.name;
    EXPECT_EQ(mode_of(dir / "shared.tsv"), 0604u) << writer.name;
    EXPECT_FALSE(fs::is_symlink(dir / "link.tsv")) << writer.name;
    EXPECT_EQ(dir.read("link.tsv"), "new\n") << writer.name;
    EXPECT_EQ(mode_of(dir / "link.tsv"), 0644u) << writer.name;
    EXPECT_EQ(dir.read("victim.tsv"), "keep\n") << writer.name;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link.tsv", "private.tsv", "shared.tsv", "victim.tsv"}))
        << writer.name;
  }
}

// While a stream is written, and after a run killed in the middle of it, nothing but the old file
// is in the folder: the new file has no name until it is complete.
TEST(file_io, a_killed_stream_leaves_nothing_beside_the_file) {
  const zzh::test::temp_dir dir;
  dir.write("out.mrc", "old");
  std::vector<std::string> while_writing;
  ASSERT_TRUE(zzh::write_file_stream(dir / "out.mrc", [&](std::ostream& out) {
    out << std::string(1 << 21, 'x');
    while_writing = names_in(dir.path());
    return true;
  }));
  EXPECT_EQ(while_writing, std::vector<std::string>{"out.mrc"});
  EXPECT_EQ(fs::file_size(dir / "out.mrc"), std::size_t{1} << 21);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    zzh::write_file_stream(dir / "out.mrc", [](std::ostream& out) {
      out << std::string(1 << 21, 'y') << std::flush;
      ::kill(::getpid(), SIGKILL);
      return true;
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.mrc"});
  EXPECT_EQ(dir.read("out.mrc"), std::string(1 << 21, 'x'));
}

// A device reached through a link (as /dev/stdout is) takes the bytes itself, and the link stays.
TEST(file_io, a_link_to_a_device_is_written_through) {
  const zzh::test::temp_dir dir;
  fs::create_symlink("/dev/null", dir / "null");
  for (const auto& writer : writers) {
    ASSERT_TRUE(writer.write(dir / "null", "bytes")) << writer.name;
    EXPECT_TRUE(fs::is_symlink(dir / "null")) << writer.name;
  }
}

// A link of the process's own descriptors (/dev/stdout is one) leads to whatever the descriptor is
// open on, here a regular file: the descriptor takes the bytes where it stands (after what a file
// opened to append holds, as a shell's >> opens it), and a link to it stays a link.
TEST(file_io, a_link_of_the_own_descriptors_is_written_through) {
  const struct {
    int flags;
    const char* want;
  } opened[] = {{O_TRUNC, "new\n"}, {O_APPEND, "old\nnew\n"}};
  for (const auto& writer : writers) {
    for (const auto& open : opened) {
      // A writer that needs a name opens the file as it will itself (emptied, by a std::ofstream).
      if (open.flags == O_APPEND && std::string(writer.name) == "name") continue;
      for (const char* form : {"link", "/proc/self/fd/", "/dev/fd/"}) {
        const zzh::test::temp_dir dir;
        dir.write("out.tsv", "old\n");
        const int fd = ::open((dir / "out.tsv").c_str(), O_WRONLY | O_CLOEXEC | open.flags);
        ASSERT_GE(fd, 0);
        const std::string number = std::to_string(fd);
        fs::create_symlink("/proc/self/fd/" + number, dir / "stdout");
        const fs::path link = std::string(form) == "link" ? dir / "stdout" : fs::path(form + number);
        ASSERT_TRUE(writer.write(link, "new\n")) << writer.name << " " << link;
        ::close(fd);
        EXPECT_EQ(dir.read("out.tsv"), open.want) << writer.name << " " << link;
        EXPECT_TRUE(fs::is_symlink(dir / "stdout")) << writer.name << " " << link;
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"out.tsv", "stdout"})) << writer.name;
      }
    }
  }
}

// A link of a descriptor that is closed or open on a folder is no file to replace either (run with
// standard output closed, /dev/stdout would become a regular file): the write fails, the link stays.
TEST(file_io, a_link_of_a_closed_descriptor_fails_and_stays) {
  for (const auto& writer : writers) {
    for (const bool closed : {true, false}) {
      const zzh::test::temp_dir dir;
      const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      if (closed) ::close(fd);
      fs::create_symlink("/proc/self/fd/" + std::to_string(fd), dir / "stdout");
      EXPECT_FALSE(writer.write(dir / "stdout", "new\n")) << writer.name << " closed " << closed;
      if (!closed) ::close(fd);
      EXPECT_TRUE(fs::is_symlink(dir / "stdout")) << writer.name << " closed " << closed;
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"stdout"}) << writer.name;
    }
  }
}
#endif

// Whatever step fails, the target is as it was and no new file stays beside it.
TEST(file_io, a_failed_write_leaves_the_target_as_it_was) {
  const zzh::test::temp_dir dir;
  dir.write("out.csv", "old\n");
  const auto failing_writer = [](const fs::path& file) {
    std::ofstream(file) << "half";
    return false;
  };
  zzh::file_write written = zzh::write_file_with(dir / "out.csv", failing_writer);
  EXPECT_EQ(written.failed, zzh::file_write::failure::write);
  EXPECT_FALSE(written.error);

  // A folder in the target's place cannot be renamed over.
  fs::create_directory(dir / "folder");
  written = zzh::write_file_bytes(dir / "folder", "new\n");
  EXPECT_EQ(written.failed, zzh::file_write::failure::write);
  EXPECT_TRUE(written.error);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));

  // No new file can be made in a missing folder, nor in one that is not writable.
  written = zzh::write_file_bytes(dir / "missing" / "out.csv", "new\n");
  EXPECT_EQ(written.failed, zzh::file_write::failure::create);
#ifdef _WIN32
  EXPECT_TRUE(written.error);
#else
  EXPECT_EQ(written.error, std::errc::no_such_file_or_directory);
  if (::geteuid() != 0) {
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    written = zzh::write_file_bytes(dir / "out.csv", "new\n");
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_EQ(written.failed, zzh::file_write::failure::create);
    EXPECT_EQ(written.error, std::errc::permission_denied);
  }
#endif
  EXPECT_EQ(dir.read("out.csv"), "old\n");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "out.csv"}));
}

#ifdef _WIN32
// A file is replaced in one step, its old bytes gone and no new file left beside it.
TEST(file_io, a_file_is_replaced_whole) {
  const zzh::test::temp_dir dir;
  dir.write("表.tsv", "old\n");
  ASSERT_TRUE(zzh::write_file_bytes(dir / "表.tsv", "new\n"));
  ASSERT_TRUE(zzh::write_file_with(dir / "new.xlsx", [](const fs::path& file) {
    std::ofstream(file, std::ios::binary) << "PK";
    return true;
  }));
  EXPECT_EQ(dir.read("表.tsv"), "new\n");
  EXPECT_EQ(dir.read("new.xlsx"), "PK");
  EXPECT_EQ(names_in(dir.path()).size(), 2u);
}

// A device name (NUL, in any folder, in any case) takes the bytes itself: nothing is made beside it.
TEST(file_io, a_device_name_is_written_through) {
  const zzh::test::temp_dir dir;
  for (const fs::path& device : {fs::path("NUL"), fs::path("nul"), dir / "NUL"}) {
    EXPECT_TRUE(zzh::write_file_bytes(device, "bytes")) << device;
    EXPECT_TRUE(zzh::write_file_stream(device, [](std::ostream& out) { return static_cast<bool>(out << "bytes"); }))
        << device;
  }
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// The console takes the bytes too, when the program has one (a console of its own here).
TEST(file_io, the_console_is_written_through) {
  if (GetConsoleWindow() == nullptr && !AllocConsole()) GTEST_SKIP() << "no console";
  const zzh::test::temp_dir dir;
  const fs::path console("CON");
  EXPECT_TRUE(zzh::write_file_bytes(console, "bytes\n"));
  EXPECT_TRUE(zzh::write_file_stream(console, [](std::ostream& out) { return static_cast<bool>(out << "bytes\n"); }));
}
#else
// A device cannot be replaced by a file: it takes the bytes itself and stays a device.
TEST(file_io, a_device_is_written_in_place) {
  ASSERT_TRUE(zzh::write_file_bytes("/dev/null", "bytes"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
#endif

#ifdef __linux__
// A file whose reads the system fails (/proc/self/mem from offset 0 reads with EIO) is a file that
// cannot be read, not an exception out of the stream buffer.
TEST(file_io, a_file_the_system_fails_to_read_is_no_file_read) {
  ASSERT_TRUE(fs::is_regular_file("/proc/self/mem"));
  EXPECT_EQ(zzh::read_file_bytes("/proc/self/mem"), std::nullopt);
  EXPECT_EQ(zzh::read_utf8_file("/proc/self/mem"), std::nullopt);
}
#endif
