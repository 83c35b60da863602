// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What the writes of each platform (file_io_posix.cpp, file_io_win32.cpp, chosen by the build)
// share with data/file_io.cpp: the name of a new file beside the one it replaces.
#pragma once

#include <filesystem>
#include <string>

namespace zzh {

/// A name for a new file beside target that no other file is likely to have: ".NAME." and six
/// random letters or digits.
std::string random_leaf(const std::filesystem::path& target);

}  // namespace zzh
