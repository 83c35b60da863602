// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/commands/output_file.h"

#include "data/file_io.h"
#include "util/text_utils.h"

namespace zzh::cli {

// Puts a command's result on disk, either from bytes already in memory or through a callback that
// fills a stream, and turns a failure into one line on ctx.err and a false return. Both functions
// keep a file that could not be created apart from a later failure, and only the later one adds
// that the file was not changed.
bool write_output_file(const std::filesystem::path& file, std::string_view bytes, const context& ctx) {
  const file_write written = write_file_bytes(file, bytes);
  if (written.failed == file_write::failure::create)
    ctx.err << "zzh: cannot write " << utf8_of_path(file) << ": " << written.error.message() << '\n';
  else if (!written)
    ctx.err << "zzh: cannot write " << utf8_of_path(file) << ": " << written.error.message()
            << "; it was not changed\n";
  return static_cast<bool>(written);
}

bool write_output_stream(const std::filesystem::path& file, const std::function<bool(std::ostream&)>& write,
                         const context& ctx) {
  bool gave_up = false;
  const file_write written = write_file_stream(file, [&](std::ostream& out) {
    gave_up = !write(out);
    return !gave_up;
  });
  // A callback that gave up also makes the write fail, so gave_up is tested here to keep a second
  // message from following the caller's own.
  if (written || gave_up) return static_cast<bool>(written);
  ctx.err << "zzh: cannot write " << utf8_of_path(file) << ": " << written.error.message();
  if (written.failed != file_write::failure::create) ctx.err << "; it was not changed";
  ctx.err << '\n';
  return false;
}

}  // namespace zzh::cli
