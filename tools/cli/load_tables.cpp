// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/load_tables.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <system_error>

#include "data/guf_decode_file.h"
#include "util/text_utils.h"

namespace zzh::cli {

namespace {

// A new empty file that no one else has: "x" creates exclusively (O_EXCL), so an existing file or
// link of that name is never opened or followed; a random name keeps parallel runs apart.
std::filesystem::path create_private_file() {
  std::error_code ec;
  const auto ldir = std::filesystem::temp_directory_path(ec);
  if (ec) return {};
  std::random_device lo_seed;
  std::mt19937_64 lo_random(
      (static_cast<std::uint64_t>(lo_seed()) << 32) ^ lo_seed() ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  for (int li_try = 0; li_try < 100; ++li_try) {
    char ls_name[40];
    std::snprintf(ls_name, sizeof ls_name, "zzh-%016llx.tmp", static_cast<unsigned long long>(lo_random()));
    const auto lpath = ldir / ls_name;
    if (std::FILE* lp_file = std::fopen(lpath.c_str(), "wbx")) {
      std::fclose(lp_file);
      // The decoded table is for this run only: no one else may read it, even while it is empty.
      std::error_code ec;
      std::filesystem::permissions(
          lpath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
      return lpath;
    }
  }
  return {};
}

// Removes the temporary file when loading ends, also when it ends with an exception (a table too
// large for memory).
struct remove_on_exit {
  std::filesystem::path path;
  ~remove_on_exit() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

std::string text_of(std::u16string_view ls_text) { return u16_to_utf8(ls_text); }

}  // namespace

bool load_tables(const std::filesystem::path& dir, loaded_tables& tables, std::ostream& err) {
  const auto lwincon = dir / "wincon.dll";
  std::error_code ec;
  if (!std::filesystem::exists(lwincon, ec)) {
    err << "zzh: " << text_of(u"没有找到wincon.dll，因此这个应用程序未能启动。重新安装程序可能会修复此问题。")
        << " (" << lwincon.string() << ")\n";
    return false;
  }
  const remove_on_exit lo_temp{create_private_file()};
  const auto& ltemp = lo_temp.path;
  if (ltemp.empty()) {
    err << "zzh: cannot create a temporary file in " << std::filesystem::temp_directory_path(ec).string()
        << "\n";
    return false;
  }
  const auto lo_warn = [&err](const std::u16string& title, const std::u16string& text) {
    err << "zzh: " << text_of(title) << ": " << text_of(text) << "\n";
  };
  if (!guf_decode_file(u16_of_path(lwincon), u16_of_path(ltemp), false, lo_warn))
    err << "zzh: " << text_of(u"警告") << ": " << text_of(u"本系统获取的著者号可能会不正常！") << "\n";
  tables.pyk.importfile(dir / "chinaword.txt");
  tables.zzhmk.importfile(ltemp);
  if (tables.pyk.rowcount() < 1 || tables.zzhmk.rowcount() < 1) {
    err << "zzh: " << text_of(u"汉字库遭到破坏，请重新安装本软件，否则产生著者号可能发生错误！") << "\n";
    return false;
  }
  return true;
}

}  // namespace zzh::cli
