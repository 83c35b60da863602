// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table install FILE: checks a library's own table (a container, or the human-readable table of
// "zzh table build") and puts its container into the user's data folder, where both programs find it
// before the shipped one, without root and across package upgrades. The container is written beside
// its final name and renamed over it, so that a program starting meanwhile reads the old table or the
// new one, never half of one; a bad FILE changes nothing.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "data/check_author_table.h"
#include "data/data_location.h"
#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "engine/guf_get_authornumber_sub.h"
#include "tools/cli/author_table_forms.h"
#include "tools/cli/commands.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// Writes as_bytes to as_target through a new file beside it (created exclusively), then renames it
// over as_target. False (with the reason on err) when any step fails; the temporary file is removed.
bool replace_atomically(const std::filesystem::path& as_target, const std::string& as_bytes, std::ostream& err) {
  std::string ls_temp = utf8_of_path(as_target.parent_path() / ("." + utf8_of_path(as_target.filename()) + ".XXXXXX"));
  const int li_fd = mkstemp(ls_temp.data());
  if (li_fd < 0) {
    err << "zzh: " << utf8_of_path(as_target.parent_path()) << ": cannot write a file there\n";
    return false;
  }
  std::size_t ll_done = 0;
  bool lb_ok = true;
  while (lb_ok && ll_done < as_bytes.size()) {
    const auto ll_wrote = ::write(li_fd, as_bytes.data() + ll_done, as_bytes.size() - ll_done);
    lb_ok = ll_wrote > 0;
    if (lb_ok) ll_done += static_cast<std::size_t>(ll_wrote);
  }
  // Readable like any data file (mkstemp makes it owner-only); on disk before it takes the name.
  lb_ok = lb_ok && ::fchmod(li_fd, 0644) == 0 && ::fsync(li_fd) == 0;
  lb_ok = (::close(li_fd) == 0) && lb_ok;
  lb_ok = lb_ok && std::rename(ls_temp.c_str(), utf8_of_path(as_target).c_str()) == 0;
  if (!lb_ok) {
    ::unlink(ls_temp.c_str());
    err << "zzh: " << utf8_of_path(as_target) << ": cannot be written; nothing was changed\n";
  }
  return lb_ok;
}

int run_install(const std::string& as_file, const context& ctx) {
  const auto lsource = path_from_utf8(as_file);
  const auto lo_bytes = read_file_bytes(lsource);
  if (!lo_bytes) {
    ctx.err << "zzh: " << as_file << ": cannot be read; nothing was installed\n";
    return 1;
  }
  const auto lfolder = user_data_folder(ctx.env);
  if (lfolder.empty()) {
    ctx.err << "zzh: no user data folder: neither XDG_DATA_HOME nor HOME names an absolute folder\n";
    return 1;
  }
  // A container's table passes the same checks as a human-readable one, through its exported form;
  // the library's own file is then installed as it is (its decoy, its bytes).
  const auto lo_plain = open_container(*lo_bytes);
  const std::u16string ls_human = lo_plain ? human_form_of(*lo_plain) : utf8_to_u16(*lo_bytes);
  const std::string ls_source = lo_plain ? as_file + " (exported)" : as_file;
  const auto lo_table = check_author_table(ls_human, ls_source, subdivision_ranges(), ctx.err);
  if (lo_table.problems > 0) {
    ctx.err << "zzh: " << as_file << ": " << lo_table.problems << (lo_table.problems == 1 ? " problem" : " problems")
            << "; nothing was installed\n";
    return 1;
  }
  const std::string ls_container = lo_plain ? *lo_bytes : container_of(lo_table);

  std::error_code ec;
  std::filesystem::create_directories(lfolder, ec);
  if (ec) {
    ctx.err << "zzh: " << utf8_of_path(lfolder) << ": cannot be created: " << ec.message() << "\n";
    return 1;
  }
  const auto ltarget = lfolder / "wincon.dll";
  if (!replace_atomically(ltarget, ls_container, ctx.err)) return 1;
  ctx.out << "zzh: installed " << as_file << " as " << utf8_of_path(ltarget) << "\n";
  // The program's own folder comes first in the lookup (a build tree, a portable folder).
  const auto lshadow = find_data_file({ctx.program_folder}, "wincon.dll");
  if (!lshadow.empty())
    ctx.err << "zzh: note: " << utf8_of_path(lshadow) << " is looked up first and stays in use for this program\n";
  return 0;
}

}  // namespace

command add_table_install_command(CLI::App& table, const context& ctx) {
  auto lo_file = std::make_shared<std::string>();
  auto* lo_app = table.add_subcommand("install", "check a table of your own and install it for this user");
  lo_app->add_option("FILE", *lo_file, "a container, or a human-readable table as table build reads")->required();
  return {lo_app, [lo_file, &ctx] { return run_install(*lo_file, ctx); },
          "  zzh table install FILE        check FILE (a container or a human-readable table) and put it\n"
          "                                into the user's data folder, used before the shipped table\n"};
}

}  // namespace zzh::cli
