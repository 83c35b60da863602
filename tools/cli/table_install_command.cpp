// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table install FILE: checks a library's own table (a container, or the human-readable table of
// "zzh table build") and puts its container into the user's data folder, where both programs find it
// before the shipped one, without root and across package upgrades. The container is written beside
// its final name and renamed over it, so that a program starting meanwhile reads the old table or the
// new one, never half of one; a bad FILE changes nothing.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "data/data_location.h"
#include "data/file_io.h"
#include "data/guf_decode_file.h"
#include "tools/cli/commands.h"
#include "tools/cli/table_io.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// A private folder (mode 0700) for the checks, removed with its contents at the end: the exported
// form of a library's licensed table is nobody else's to read.
class scratch_folder {
 public:
  scratch_folder() {
    std::error_code ec;
    std::string ls_template = utf8_of_path(std::filesystem::temp_directory_path(ec) / "zzh-install-XXXXXX");
    if (!ec && mkdtemp(ls_template.data()) != nullptr) m_path = path_from_utf8(ls_template);
  }
  ~scratch_folder() {
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// The checker's messages with the scratch folder's paths turned into FILE: as_from (a path in the
// scratch folder, followed by ':') becomes as_to; lines naming other scratch files are dropped.
std::string readable_problems(const std::string& as_problems, const std::string& as_scratch,
                              const std::string& as_from, const std::string& as_to) {
  std::istringstream lo_lines(as_problems);
  std::string ls_line, ls_out;
  while (std::getline(lo_lines, ls_line)) {
    if (!as_from.empty())
      for (auto ll_at = ls_line.find(as_from + ":"); ll_at != std::string::npos; ll_at = ls_line.find(as_from + ":"))
        ls_line.replace(ll_at, as_from.size() + 1, as_to);
    if (ls_line.find(as_scratch) != std::string::npos) continue;
    ls_out += ls_line + "\n";
  }
  return ls_out;
}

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
  const scratch_folder lo_scratch;
  if (lo_scratch.path().empty()) {
    ctx.err << "zzh: cannot create a private folder in the temporary folder\n";
    return 1;
  }
  const std::string ls_scratch = utf8_of_path(lo_scratch.path());
  const auto lchecked = lo_scratch.path() / "wincon.dll";
  std::ostringstream lo_problems;
  std::string ls_container;
  if (open_container(*lo_bytes)) {
    // A container's table passes the same checks as a human-readable one: through its exported form.
    const auto lhuman = lo_scratch.path() / "table.tsv";
    if (!table_export(lsource, lhuman, lo_problems) || !table_build(lhuman, lchecked, lo_problems)) {
      ctx.err << readable_problems(lo_problems.str(), ls_scratch, utf8_of_path(lhuman),
                                   as_file + ": exported table line ")
              << "zzh: " << as_file << ": the container's table does not pass the checks; nothing was installed\n";
      return 1;
    }
    // The library's own file is installed as it is (its decoy, its bytes).
    ls_container = *lo_bytes;
  } else {
    if (!table_build(lsource, lchecked, lo_problems)) {
      ctx.err << readable_problems(lo_problems.str(), ls_scratch, "", "")
              << "zzh: " << as_file << ": nothing was installed\n";
      return 1;
    }
    ls_container = read_file_bytes(lchecked).value_or("");
  }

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
