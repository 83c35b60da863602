// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Whole-file reads and writes for the reference data and every output file: each file is opened,
// read or written whole, and closed before the next one is opened. A file is written into a new,
// unnamed file in its folder (O_TMPFILE; a named one beside it where the file system has none) and
// given its name only when every byte is on disk, so that a reader (a program starting meanwhile)
// sees the old file or the new one, and a failed or killed run leaves it as it was, with nothing
// beside it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

namespace zzh {

/// The bytes of a whole regular file, or std::nullopt when it is missing, not a regular file or
/// cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

/// What became of writing a file whole: true when it was written; otherwise the step that failed
/// and the system's reason. The file is then as it was before.
struct file_write {
  enum class failure {
    none,
    create,  // no new file could be made beside it (its folder is missing or not writable)
    write,   // the new file could not be written, flushed or renamed over it
  };
  failure failed = failure::none;
  std::error_code error;

  explicit operator bool() const { return failed == failure::none; }
};

/// Creates or replaces file with the given bytes: written into a new file in the same folder,
/// flushed to disk, then renamed over it (the new file removed when a step fails). The file keeps
/// the permissions it had; a new one gets those of any new file (0666 less the umask). A symbolic
/// link at file that leads to a regular file is never written through: the new file replaces the
/// link, and what it pointed to stays as it was. Anything else takes the bytes itself, in place: a
/// device, a pipe or a socket (also through a link), and a link of the process's own descriptors
/// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) whatever it is open on, written where the descriptor
/// stands (after what a file opened to append holds, as a shell's >> opens it); on Windows a device
/// name (NUL, CON).
file_write write_file_bytes(const std::filesystem::path& file, std::string_view bytes);

/// As write_file_bytes, for a writer that streams: write gets a stream into the new file and
/// returns false to give up (failure::write, no system reason); a byte that does not reach the
/// file fails the write with the system's reason.
file_write write_file_stream(const std::filesystem::path& file, const std::function<bool(std::ostream&)>& write);

/// As write_file_bytes, for a writer that needs a file name (a library that opens the file itself):
/// write gets the new file's path (an empty file already there, named beside file, since the writer
/// opens it by name) and returns false when it failed, which write_file_with reports as
/// failure::write with no system reason.
file_write write_file_with(const std::filesystem::path& file,
                           const std::function<bool(const std::filesystem::path&)>& write);

/// Whether output names the regular file input names (by identity: through a link, or another hard
/// link to it), so that writing output would lose input. A device or a pipe (a terminal that is
/// both standard input and standard output) is no file that a write could lose.
bool is_same_file(const std::filesystem::path& output, const std::filesystem::path& input);

/// A lock that serialises the processes changing the files of one folder (table install and
/// uninstall): taking it waits while another process holds it, and it is released when destroyed or
/// when the process ends, however it ends. held() is false, with the system's reason in error(),
/// when it could not be taken: the folder is missing, or (error() is std::errc::no_lock_available)
/// its file system has no such locks.
class folder_lock {
 public:
  explicit folder_lock(const std::filesystem::path& folder);
  ~folder_lock();
  folder_lock(const folder_lock&) = delete;
  folder_lock& operator=(const folder_lock&) = delete;

  bool held() const { return m_held; }
  const std::error_code& error() const { return m_error; }

 private:
  void* m_handle = nullptr;  // the platform's handle of what is locked
  bool m_held = false;
  std::error_code m_error;
};

/// A whole UTF-8 text file as UTF-16 (byte-order mark skipped, invalid bytes as U+FFFD).
std::optional<std::u16string> read_utf8_file(const std::filesystem::path& file);

}  // namespace zzh
