// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "cli/output_checks.h"

#include "cli/tables.h"
#include "data/file_io.h"
#include "util/text_utils.h"

namespace zzh::cli {

// Inputs are tried in order and the first match ends the check, so at most one message is printed.
bool output_is_not_an_input(std::string_view prefix, const std::string& output,
                            const std::vector<std::string>& inputs, const context& ctx) {
  if (output.empty()) return true;
  for (const auto& input : inputs) {
    // The empty test comes first, so is_same_file is not asked about an empty name.
    if (input.empty() || !is_same_file(path_from_utf8(output), path_from_utf8(input))) continue;
    ctx.err << "zzh: " << prefix << "the output " << output << " is the input " << input
            << "; nothing was written\n";
    return false;
  }
  return true;
}

std::vector<std::string> with_data_files(std::vector<std::string> inputs, const std::string& data_dir,
                                         const context& ctx) {
  const data_files files = find_data_files(data_dir, ctx);
  // Appended after the caller's own inputs, so output_is_not_an_input names one of those first if
  // both match.
  for (const auto* file : {&files.container, &files.dictionary, &files.usual_readings})
    if (!file->empty()) inputs.push_back(utf8_of_path(*file));
  return inputs;
}

}  // namespace zzh::cli
