// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Whole-file writes on POSIX systems: the new file is unnamed in its target's folder (O_TMPFILE)
// until it is complete, named beside the target where the file system has no unnamed files, then
// renamed over it.

#include "data/file_io.h"

#include <fcntl.h>
#include <limits.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <streambuf>
#include <vector>

#include "data/file_io_platform.h"

namespace zzh {

namespace {

file_write failed(file_write::failure step, std::error_code error) { return {step, error}; }

std::error_code last_error() { return {errno, std::generic_category()}; }

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The permissions a new file for target gets: target's own when it is a regular file (not through
// a symbolic link: a link in its place is replaced, never written through), else none (0666 less
// the umask, as for any new file).
std::optional<mode_t> kept_mode(const std::filesystem::path& target) {
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return std::nullopt;
  return existing.st_mode & 07777;
}

// A new file under a name no other file in folder has (".NAME.XXXXXX"), created with mode; its
// descriptor, or -1 with errno set.
int create_named(const std::filesystem::path& folder, const std::filesystem::path& target, mode_t mode,
                 std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = (folder / random_leaf(target)).string();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno == EEXIST) continue;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// A link in /proc (/proc/self/fd/1, which /dev/stdout and /dev/fd/1 lead to): it names whatever
// the descriptor is open on, not a file that a new one could take the place of.
bool is_descriptor_link(const std::filesystem::path& link) {
#ifdef __linux__
  struct statfs folder {};
  return ::statfs(folder_of(link).c_str(), &folder) == 0 && folder.f_type == PROC_SUPER_MAGIC;
#else
  return folder_of(link) == "/dev/fd";
#endif
}

// The new file of a write: unnamed in the target's folder (O_TMPFILE) until it is complete, so
// that a run killed meanwhile leaves nothing behind; named beside the target where the file system
// has no unnamed files, or the writer needs a name.
struct new_file {
  int fd = -1;
  std::string name;  // empty while the file has none
  std::filesystem::path target;
};

// Opens the new file for target with target's permissions, or those of any new file. False, with
// errno set, when no file can be made in the folder.
bool open_new_file(const std::filesystem::path& target, bool named, new_file& file) {
  file.target = target;
  const auto mode = kept_mode(target);
  // Owner-only until it has the target's permissions: nobody else opens it in between.
  const mode_t create_mode = mode ? 0600 : 0666;
  const auto folder = folder_of(target);
#ifdef O_TMPFILE
  if (!named) {
    file.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, create_mode);
    if (file.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  }
#else
  (void)named;
#endif
  if (file.fd < 0) file.fd = create_named(folder, target, create_mode, file.name);
  if (file.fd < 0) return false;
  if (mode && ::fchmod(file.fd, *mode) != 0) {
    const int error = errno;
    ::close(file.fd);
    if (!file.name.empty()) ::unlink(file.name.c_str());
    errno = error;
    return false;
  }
  return true;
}

// Gives an unnamed file a name beside its target: through its descriptor, or through /proc where
// that needs a privilege the program lacks.
bool name_new_file(new_file& file) {
  if (!file.name.empty()) return true;
  const auto folder = folder_of(file.target);
  const std::string proc = "/proc/self/fd/" + std::to_string(file.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name;
    const int probe = create_named(folder, file.target, 0600, name);
    if (probe < 0) return false;
    // The name is taken; the link takes its place at once.
    ::close(probe);
    ::unlink(name.c_str());
#ifdef AT_EMPTY_PATH
    if (::linkat(file.fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
        ::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      file.name = name;
      return true;
    }
#endif
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// How a write reaches file when it does not replace it: a device, a pipe or a socket takes the
// bytes itself (also through a link); so does a link of the process's own descriptors (/dev/stdout,
// /dev/fd/1, /proc/self/fd/1), whatever the descriptor is open on, a regular file too: replacing it
// would put a file in place of the link, and the descriptor would get nothing (a write through one
// closed or open on a folder fails). A regular file, a symbolic link that leads to one (or to
// nothing) and a folder (which then fails) are replaced.
struct written_through {
  bool through = false;
  // The process's own descriptor that file names, written where it stands (appending when it was
  // opened to append, as a shell's >> opens it); -1 when file is opened by its name.
  int descriptor = -1;
};

// The descriptor that a link in /proc names when it is one of this process's (/proc/self/fd/N).
int own_descriptor(const std::filesystem::path& link) {
  std::error_code ec;
  const auto folder = std::filesystem::canonical(folder_of(link), ec);
  if (ec || folder != std::filesystem::path("/proc/" + std::to_string(::getpid()) + "/fd")) return -1;
  const std::string name = link.filename().string();
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(name);
}

written_through how_written(const std::filesystem::path& file) {
  std::filesystem::path at = file;
  // As many links as the system follows in one path.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      // A closed descriptor is no file to put in the link's place either: the write through it
      // fails, and the link stays.
      if (!is_descriptor_link(at)) return {};
      return {true, own_descriptor(at)};
    }
    if (S_ISREG(st.st_mode)) return {};
    if (!S_ISLNK(st.st_mode)) return {!S_ISDIR(st.st_mode)};
    if (is_descriptor_link(at)) return {true, own_descriptor(at)};
    std::string link(PATH_MAX, '\0');
    const ssize_t length = ::readlink(at.c_str(), link.data(), link.size());
    if (length < 0) return {};
    link.resize(static_cast<std::size_t>(length));
    const std::filesystem::path next(link);
    at = next.is_absolute() ? next : folder_of(at) / next;
  }
  return {};
}

// A descriptor to write file through: a copy of the process's own, or file opened (and emptied,
// as any output is).
int open_through(const std::filesystem::path& file, const written_through& how) {
  if (how.descriptor >= 0) return ::fcntl(how.descriptor, F_DUPFD_CLOEXEC, 0);
  return ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
}

file_write write_in_place(const std::filesystem::path& file, const written_through& how, std::string_view bytes) {
  const int fd = open_through(file, how);
  if (fd < 0) return failed(file_write::failure::create, last_error());
  const bool ok = write_all(fd, bytes);
  const std::error_code error = last_error();
  if (::close(fd) != 0 || !ok) return failed(file_write::failure::write, ok ? last_error() : error);
  return {};
}

// Flushes the new file to disk, then gives it the target's name (replacing a symbolic link there,
// not its target) and flushes the folder; keeps nothing of it on failure.
file_write put_in_place(new_file& file, bool written, std::error_code error) {
  const auto fail = [&](std::error_code reason) {
    written = false;
    error = reason;
  };
  if (written && ::fsync(file.fd) != 0) fail(last_error());
  if (written && !name_new_file(file)) fail(last_error());
  if (::close(file.fd) != 0 && written) fail(last_error());
  if (written && std::rename(file.name.c_str(), file.target.c_str()) != 0) fail(last_error());
  if (!written) {
    if (!file.name.empty()) ::unlink(file.name.c_str());
    return failed(file_write::failure::write, error);
  }
  // The new name on disk too; the file is in place whatever this gives.
  const int folder = ::open(folder_of(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

// A stream into a file descriptor, a mebibyte at a time; failed() once a write did not go through.
class descriptor_buffer : public std::streambuf {
 public:
  explicit descriptor_buffer(int fd) : m_fd(fd), m_buffer(std::size_t{1} << 20) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
  }
  bool failed() const { return m_failed; }
  const std::error_code& error() const { return m_error; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return drain() ? 0 : -1; }

 private:
  bool drain() {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    if (!m_failed && !write_all(m_fd, pending)) {
      m_failed = true;
      m_error = last_error();
    }
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return !m_failed;
  }
  int m_fd;
  std::vector<char> m_buffer;
  bool m_failed = false;
  std::error_code m_error;
};

}  // namespace

file_write write_file_bytes(const std::filesystem::path& file, std::string_view bytes) {
  const written_through how = how_written(file);
  if (how.through) return write_in_place(file, how, bytes);
  new_file created;
  if (!open_new_file(file, false, created)) return failed(file_write::failure::create, last_error());
  const bool written = write_all(created.fd, bytes);
  return put_in_place(created, written, last_error());
}

file_write write_file_stream(const std::filesystem::path& file, const std::function<bool(std::ostream&)>& write) {
  const written_through how = how_written(file);
  const bool in_place = how.through;
  new_file created;
  if (in_place) {
    created.fd = open_through(file, how);
    if (created.fd < 0) return failed(file_write::failure::create, last_error());
  } else if (!open_new_file(file, false, created)) {
    return failed(file_write::failure::create, last_error());
  }
  descriptor_buffer buffer(created.fd);
  std::ostream out(&buffer);
  bool written = write(out);
  out.flush();
  if (!written) {
    // Given up by the writer: no system reason.
    if (in_place) {
      ::close(created.fd);
      return failed(file_write::failure::write, {});
    }
    return put_in_place(created, false, {});
  }
  written = !buffer.failed();
  if (in_place) {
    const bool closed = ::close(created.fd) == 0;
    if (written && closed) return {};
    return failed(file_write::failure::write, written ? last_error() : buffer.error());
  }
  return put_in_place(created, written, buffer.error());
}

file_write write_file_with(const std::filesystem::path& file,
                           const std::function<bool(const std::filesystem::path&)>& write) {
  if (how_written(file).through) return write(file) ? file_write{} : failed(file_write::failure::write, {});
  new_file created;
  if (!open_new_file(file, true, created)) return failed(file_write::failure::create, last_error());
  struct stat made {};
  ::fstat(created.fd, &made);
  ::close(created.fd);
  if (!write(created.name)) {
    ::unlink(created.name.c_str());
    return failed(file_write::failure::write, {});
  }
  // The writer may have made the file anew under the name, with permissions of its own.
  created.fd = ::open(created.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (created.fd < 0) {
    const std::error_code error = last_error();
    ::unlink(created.name.c_str());
    return failed(file_write::failure::write, error);
  }
  struct stat now {};
  const bool same_mode = ::fstat(created.fd, &now) == 0 && (now.st_mode & 07777) == (made.st_mode & 07777);
  const bool ok = same_mode || ::fchmod(created.fd, made.st_mode & 07777) == 0;
  return put_in_place(created, ok, last_error());
}

// The lock is on the folder itself, so that nothing stays in it; a folder removed (and perhaps made
// anew) while this waited is locked again as it is now.
folder_lock::folder_lock(const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
      m_error = last_error();
      return;
    }
    int locked = 0;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      // A file system without these locks (some network ones) says so in one of these ways.
      const bool unsupported = errno == EBADF || errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL;
      m_error = unsupported ? std::make_error_code(std::errc::no_lock_available) : last_error();
      ::close(fd);
      return;
    }
    struct stat held {};
    struct stat now {};
    if (::fstat(fd, &held) == 0 && ::stat(folder.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
      m_handle = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd));
      m_held = true;
      return;
    }
    ::close(fd);
  }
  m_error = std::make_error_code(std::errc::resource_unavailable_try_again);
}

folder_lock::~folder_lock() {
  if (m_held) ::close(static_cast<int>(reinterpret_cast<std::intptr_t>(m_handle)));
}

}  // namespace zzh
