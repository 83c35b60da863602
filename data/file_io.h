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
/// link at file is never written through: the new file replaces the link, and what it pointed to
/// stays as it was. A device, a pipe or a socket (also through a link, as /dev/stdout) takes the
/// bytes itself, in place.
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

/// A whole UTF-8 text file as UTF-16 (byte-order mark skipped, invalid bytes as U+FFFD).
std::optional<std::u16string> read_utf8_file(const std::filesystem::path& file);

}  // namespace zzh
