// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/file_io.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

#include "util/text_utils.h"

namespace zzh {

namespace {

file_write failed(file_write::failure step, std::error_code error) { return {step, error}; }

// The file the bytes go to: a symbolic link's target, so that the link stays a link.
std::filesystem::path final_file(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(file, ec)) return file;
  const auto target = std::filesystem::canonical(file, ec);
  return ec ? file : target;
}

bool is_other_than_regular(const std::filesystem::path& file) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

#ifdef _WIN32
std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

using handle = HANDLE;
const handle no_handle = INVALID_HANDLE_VALUE;

bool write_all(handle file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A new, empty file beside target under a name no other file has (".NAME.XXXXXX"); it gets the
// folder's permissions, as every new file on Windows does. Its handle, or no_handle with the
// system's error set.
handle create_beside(const std::filesystem::path& target, std::filesystem::path& name) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string prefix(1, '.');
  prefix += utf8_of_path(target.filename());
  prefix += '.';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string leaf = prefix;
    for (int i = 0; i < 6; ++i) leaf += letters[pick(random)];
    name = folder / path_from_utf8(leaf);
    const handle file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == no_handle && GetLastError() == ERROR_FILE_EXISTS) continue;
    return file;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return no_handle;
}

file_write write_in_place(const std::filesystem::path& file, std::string_view bytes) {
  const handle out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == no_handle) return failed(file_write::failure::create, last_error());
  const bool ok = write_all(out, bytes);
  const std::error_code error = last_error();
  if (!CloseHandle(out) || !ok) return failed(file_write::failure::write, ok ? last_error() : error);
  return {};
}

// Flushes the new file, gives it its name (replacing the old file in one step) and keeps nothing
// of it on failure.
file_write put_in_place(handle file, bool written, std::error_code error, const std::filesystem::path& name,
                        const std::filesystem::path& target) {
  if (written && !FlushFileBuffers(file)) {
    written = false;
    error = last_error();
  }
  if (!CloseHandle(file) && written) {
    written = false;
    error = last_error();
  }
  if (written && !MoveFileExW(name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    written = false;
    error = last_error();
  }
  if (written) return {};
  DeleteFileW(name.c_str());
  return failed(file_write::failure::write, error);
}

#else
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

// A new, empty file beside target under a name no other file has (".NAME.XXXXXX"), created with
// target's permissions or, for a new target, with those the umask leaves of 0666. Its descriptor,
// or -1 with errno set.
int create_beside(const std::filesystem::path& target, std::string& name) {
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string prefix(1, '.');
  prefix += utf8_of_path(target.filename());
  prefix += '.';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string leaf = prefix;
    for (int i = 0; i < 6; ++i) leaf += letters[pick(random)];
    name = (folder / leaf).string();
    // Owner-only until it has the target's permissions: nobody else opens it in between.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd >= 0 && exists && ::fchmod(fd, existing.st_mode & 0777) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(name.c_str());
      errno = error;
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

file_write write_in_place(const std::filesystem::path& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return failed(file_write::failure::create, last_error());
  const bool ok = write_all(fd, bytes);
  const std::error_code error = last_error();
  if (::close(fd) != 0 || !ok) return failed(file_write::failure::write, ok ? last_error() : error);
  return {};
}

// Flushes the new file, gives it its name and keeps nothing of it on failure.
file_write put_in_place(int fd, bool written, std::error_code error, const std::string& name,
                        const std::filesystem::path& target) {
  if (written && ::fsync(fd) != 0) {
    written = false;
    error = last_error();
  }
  if (::close(fd) != 0 && written) {
    written = false;
    error = last_error();
  }
  if (written && std::rename(name.c_str(), target.c_str()) != 0) {
    written = false;
    error = last_error();
  }
  if (written) return {};
  ::unlink(name.c_str());
  return failed(file_write::failure::write, error);
}

#endif

}  // namespace

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
  std::error_code ec;
  // A directory opens as a stream on some systems and reads as empty: it is no readable file.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // One read of the size the file has; a file that grew meanwhile is read on to its end.
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(file, ec)), '\0');
  if (ec) bytes.clear();
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

#ifdef _WIN32
file_write write_file_bytes(const std::filesystem::path& file, std::string_view bytes) {
  const auto target = final_file(file);
  if (is_other_than_regular(target)) return write_in_place(target, bytes);
  std::filesystem::path name;
  const handle out = create_beside(target, name);
  if (out == no_handle) return failed(file_write::failure::create, last_error());
  const bool written = write_all(out, bytes);
  return put_in_place(out, written, last_error(), name, target);
}

file_write write_file_with(const std::filesystem::path& file,
                           const std::function<bool(const std::filesystem::path&)>& write) {
  const auto target = final_file(file);
  if (is_other_than_regular(target))
    return write(target) ? file_write{} : failed(file_write::failure::write, {});
  std::filesystem::path name;
  handle out = create_beside(target, name);
  if (out == no_handle) return failed(file_write::failure::create, last_error());
  CloseHandle(out);
  if (!write(name)) {
    DeleteFileW(name.c_str());
    return failed(file_write::failure::write, {});
  }
  // Opened again only to flush what the writer wrote before the name is given.
  out = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == no_handle) {
    const std::error_code error = last_error();
    DeleteFileW(name.c_str());
    return failed(file_write::failure::write, error);
  }
  return put_in_place(out, true, {}, name, target);
}

#else
file_write write_file_bytes(const std::filesystem::path& file, std::string_view bytes) {
  const auto target = final_file(file);
  // A device or a pipe cannot be replaced by a new file: it takes the bytes itself.
  if (is_other_than_regular(target)) return write_in_place(target, bytes);
  std::string name;
  const int fd = create_beside(target, name);
  if (fd < 0) return failed(file_write::failure::create, last_error());
  const bool written = write_all(fd, bytes);
  return put_in_place(fd, written, last_error(), name, target);
}

file_write write_file_with(const std::filesystem::path& file,
                           const std::function<bool(const std::filesystem::path&)>& write) {
  const auto target = final_file(file);
  if (is_other_than_regular(target))
    return write(target) ? file_write{} : failed(file_write::failure::write, {});
  std::string name;
  int fd = create_beside(target, name);
  if (fd < 0) return failed(file_write::failure::create, last_error());
  struct stat created {};
  ::fstat(fd, &created);
  ::close(fd);
  if (!write(name)) {
    ::unlink(name.c_str());
    return failed(file_write::failure::write, {});
  }
  // The writer may have made the file anew under the name, with permissions of its own.
  fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const std::error_code error = last_error();
    ::unlink(name.c_str());
    return failed(file_write::failure::write, error);
  }
  struct stat now {};
  const bool same_mode = ::fstat(fd, &now) == 0 && (now.st_mode & 0777) == (created.st_mode & 0777);
  const bool ok = same_mode || ::fchmod(fd, created.st_mode & 0777) == 0;
  return put_in_place(fd, ok, last_error(), name, target);
}

#endif

std::optional<std::u16string> read_utf8_file(const std::filesystem::path& file) {
  auto bytes = read_file_bytes(file);
  if (!bytes) return std::nullopt;
  return utf8_to_u16(*bytes);
}

}  // namespace zzh
