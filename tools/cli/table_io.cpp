// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "tools/cli/table_io.h"

namespace zzh::cli {

bool table_build(const std::filesystem::path&, const std::filesystem::path&, std::ostream& err) {
  err << "zzh: table build is not available yet\n";
  return false;
}

bool table_export(const std::filesystem::path&, const std::filesystem::path&, std::ostream& err) {
  err << "zzh: table export is not available yet\n";
  return false;
}

}  // namespace zzh::cli
