// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What every command that writes a file checks before it reads anything: that its output is none of
// the files it reads, which writing the output would lose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"

namespace zzh::cli {

/// True when output names none of the files in inputs (by identity, data/file_io.h is_same_file;
/// empty names are skipped). Otherwise false, with "zzh: " + prefix + "the output OUT is the input
/// IN; nothing was written" on ctx.err, and the command exits 2.
bool output_is_not_an_input(std::string_view prefix, const std::string& output,
                            const std::vector<std::string>& inputs, const context& ctx);

/// inputs with the data files that a command numbering with the tables of data_dir reads
/// (find_data_files: the container, the dictionary, the usual readings).
std::vector<std::string> with_data_files(std::vector<std::string> inputs, const std::string& data_dir,
                                         const context& ctx);

}  // namespace zzh::cli
