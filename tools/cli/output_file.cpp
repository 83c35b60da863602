// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/output_file.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "util/text_utils.h"

namespace zzh::cli {

// Creates a uniquely named temporary with mkstemp, drains bytes into it, closes it, then sets its
// mode and renames it. lb_ok carries the outcome from stage to stage: a failed write or close
// skips the rename and ends in the shared message and cleanup.
bool write_output_file(const std::filesystem::path& file, std::string_view bytes, const context& ctx) {
  // A bare name such as "out.txt" has an empty parent path; "." keeps the temporary in the same
  // folder, since rename cannot cross file systems.
  const std::filesystem::path lo_dir =
      file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::string ls_template = (lo_dir / (".zzh-" + utf8_of_path(file.filename()) + ".XXXXXX")).string();
  // mkstemp fills in the X's in place, so ls_template afterwards holds the real name that rename
  // and remove need.
  const int li_fd = mkstemp(ls_template.data());
  if (li_fd < 0) {
    ctx.err << "zzh: cannot write " << utf8_of_path(file) << ": " << std::strerror(errno) << '\n';
    return false;
  }
  bool lb_ok = true;
  for (std::size_t li_done = 0; lb_ok && li_done < bytes.size();) {
    const ssize_t li_written = ::write(li_fd, bytes.data() + li_done, bytes.size() - li_done);
    // A signal before any byte was taken is not a failure: the same range is tried again.
    if (li_written < 0 && errno == EINTR) continue;
    lb_ok = li_written > 0;
    if (lb_ok) li_done += static_cast<std::size_t>(li_written);
  }
  // Saved here because close may overwrite the errno of a failed write.
  const int li_errno = errno;
  // close stands first in the condition so that the descriptor is released even after a failed
  // write.
  lb_ok = ::close(li_fd) == 0 && lb_ok;
  std::error_code ec;
  if (lb_ok) {
    // mkstemp makes the file owner-only; the output is an ordinary file like the input.
    std::filesystem::permissions(ls_template,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 ec);
    std::filesystem::rename(ls_template, file, ec);
    lb_ok = !ec;
  }
  if (!lb_ok) {
    ctx.err << "zzh: cannot write " << utf8_of_path(file) << ": "
            << (ec ? ec.message() : std::string(std::strerror(li_errno))) << "; it was not changed\n";
    std::filesystem::remove(ls_template, ec);
  }
  return lb_ok;
}

}  // namespace zzh::cli
