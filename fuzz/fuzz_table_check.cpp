// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the checker of a library's own table (zzh table build and install, the page) with
// arbitrary text: check_author_table must not crash, must give every problem a line of its report
// (the first shown_check_lines of them, then one line that counts the rest), and a table it passes
// must pack into a container whose exported form passes again with the same rows, as zzh table
// install checks a container.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "data/decode_container.h"
#include "engine/check_author_table.h"
#include "engine/pack_author_table.h"
#include "util/text_utils.h"

namespace {

long lines_of(const std::string& text) {
  long lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = zzh::utf8_to_u16(std::string_view(reinterpret_cast<const char*>(data), size));
  std::ostringstream report;
  const zzh::checked_author_table table = zzh::check_author_table(text, "own.tsv", report);
  const long found = table.problems + table.warnings;
  const long shown = std::min(found, zzh::shown_check_lines) + (found > zzh::shown_check_lines ? 1 : 0);
  if (lines_of(report.str()) != shown) std::abort();
  if (table.problems > 0) {
    if (!table.rows.empty()) std::abort();
    return 0;
  }
  const auto plain = zzh::open_container(zzh::pack_author_table(table));
  if (!plain) std::abort();
  std::ostringstream again_report;
  const zzh::checked_author_table again =
      zzh::check_author_table(zzh::human_form_of(*plain), "own.tsv (exported)", again_report);
  if (again.problems != 0 || again.rows.size() != table.rows.size()) std::abort();
  for (std::size_t i = 0; i < table.rows.size(); ++i) {
    const auto& a = table.rows[i];
    const auto& b = again.rows[i];
    if (a.word != b.word || a.reading != b.reading || a.segment != b.segment ||
        a.main_number != b.main_number || a.subdivision_table != b.subdivision_table)
      std::abort();
  }
  return 0;
}
