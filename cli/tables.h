// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The tables of a command that numbers names: its --data option and the window's start-up through
// the core session API, with every start-up message printed as a "zzh: ..." line.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "engine/table_loading.h"

namespace zzh::cli {

/// The data files in use: data_dir/wincon.dll and data_dir/chinaword.txt, or, with data_dir empty,
/// each from the first folder of data_search_folders(ctx) that holds it (a file that none holds is
/// named in the program's folder).
data_files find_data_files(const std::string& data_dir, const context& ctx);

/// The folders the data files are looked up in without --data, in order.
std::vector<std::filesystem::path> data_search_folders(const context& ctx);

/// Adds --data DIR (the folder holding wincon.dll and chinaword.txt) to app, stored in data_dir.
void add_data_option(CLI::App& app, std::string& data_dir);

/// Loads the data files of find_data_files(data_dir, ctx) as the window starts, each start-up message on ctx.err as "zzh: ...". Null when the tables cannot
/// number names (container missing, a table empty): the command then exits 1.
std::shared_ptr<const loaded_tables> open_tables(const std::string& data_dir, const context& ctx);

}  // namespace zzh::cli
