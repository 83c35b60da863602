// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The MARCXML reader and editor on hostile documents: the first two bytes choose the edits of every
// record (as the numbering makes them), the rest is the document. Whatever the document holds
// (entities, CDATA, comments, prefixes, records in wrappers), the reader reads it or stops with an
// error, and every edit the editor accepts gives a well-formed document whose records read again as
// the input's with the edits applied.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/record_comparison.h"
#include "records/formats/marcxml_reader.h"
#include "records/formats/marcxml_editor.h"

namespace {

std::vector<zzh::marc_record> read_all(std::string_view document, bool& failed) {
  zzh::marcxml_reader reader(document, "utf-8");
  std::vector<zzh::marc_record> records;
  zzh::marc_record record;
  while (reader.next(record)) records.push_back(record);
  failed = reader.failed();
  return records;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zzh::fuzz::check;
  if (size < 3) return 0;
  const std::string document(reinterpret_cast<const char*>(data) + 2, size - 2);
  bool failed = false;
  auto records = read_all(document, failed);
  if (failed) return 0;
  zzh::marc_xml_editor editor(document);
  std::vector<zzh::marc_record> expected;
  for (auto& record : records) {
    expected.push_back(record);
    if (record.damaged) continue;
    const auto edits = zzh::fuzz::planned_edits(record, data);
    std::string error;
    if (editor.edit(record, edits, error)) zzh::apply_edits(expected.back(), edits);
  }
  const std::string result = editor.result();
  bool failed_again = false;
  const auto again = read_all(result, failed_again);
  check(!failed_again, "the edited document cannot be read");
  check(again.size() == expected.size(), "the edited document has other records");
  for (std::size_t i = 0; i < again.size(); ++i)
    check(again[i].damaged == expected[i].damaged && zzh::fuzz::same_fields(again[i], expected[i]),
          "an edited record's fields are not the intended ones");
  return 0;
}
