// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/output_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "data/file_io.h"
#include "util/text_utils.h"

namespace zzh::cli {

// Writes a command's output file either from bytes in memory or through a callback that fills a
// stream, and reports failures on ctx.err. Both leave replacing the file to the file_io functions
// and add "it was not changed" only when the failure came after creation.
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
  std::error_code error;
  const file_write written = write_file_with(file, [&](const std::filesystem::path& name) {
    // Large writes: a file of records goes out a mebibyte at a time, not a record at a time.
    std::vector<char> buffer(1 << 20);
    std::ofstream out;
    // The buffer is set before the file is opened, as libstdc++ requires, and declared before the
    // stream so that it outlives the stream's closing flush.
    out.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.open(name, std::ios::binary | std::ios::trunc);
    if (!write(out)) {
      gave_up = true;
      return false;
    }
    out.flush();
    if (!out) error = std::error_code(errno, std::generic_category());
    return static_cast<bool>(out);
  });
  // When the callback itself gave up, no message is added here. Otherwise the errno of the failed
  // stream is preferred to the general error.
  if (written || gave_up) return static_cast<bool>(written);
  if (!error) error = written.error;
  ctx.err << "zzh: cannot write " << utf8_of_path(file) << ": " << error.message();
  if (written.failed != file_write::failure::create) ctx.err << "; it was not changed";
  ctx.err << '\n';
  return false;
}

}  // namespace zzh::cli
