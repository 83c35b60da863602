// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The ISO 2709 reading of zzh marc on hostile records: lengths past the end, directories that do
// not end, zero-length entries, stray separators. The first byte chooses the records' character
// set, the rest is the file. Every record the directory parser reads as regular must be one YAZ
// reads without a remark, to the same length, leader, fields and subfields, edited as from its
// own directory, and written by a conversion whole or not at all; and the reader takes any file
// apart without reading outside it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/record_comparison.h"
#include "records/formats/iso2709_editor.h"
#include "records/formats/iso2709_parser.h"
#include "records/formats/iso2709_reader.h"
#include "records/formats/marc_reader.h"
#include "records/formats/yaz_writer.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const encodings[] = {"utf-8", "gbk", "gb18030"};
  const std::string encoding = encodings[data[0] % 3];
  const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
  static zzh::marc_iso2709_parser* parsers[3] = {new zzh::marc_iso2709_parser("utf-8"),
                                                 new zzh::marc_iso2709_parser("gbk"),
                                                 new zzh::marc_iso2709_parser("gb18030")};
  zzh::marc_iso2709_parser& parser = *parsers[data[0] % 3];

  // The file as one record: the directory parser against YAZ.
  zzh::iso2709_structure structure;
  if (zzh::parse_iso2709(file, structure)) {
    zzh::marc_record ours;
    zzh::marc_record theirs;
    ours.raw = theirs.raw = std::string(file);
    if (!parser.parse(ours) || !parser.parse_with_yaz(theirs) || theirs.damaged ||
        ours.leader != theirs.leader || !zzh::fuzz::same_fields(ours, theirs)) {
      std::fprintf(stderr, "regular record read otherwise by YAZ (%s)\n", theirs.damage.c_str());
      std::abort();
    }
    // The editor reads the directory from what the parser found, as it would read it itself.
    std::vector<zzh::marc_edit> edits;
    for (std::size_t i = 0; i < ours.fields.size(); ++i)
      if (!ours.fields[i].control)
        edits.push_back(
            {ours.fields[i].subfields.empty() ? zzh::marc_edit::kind::insert : zzh::marc_edit::kind::replace,
             i,
             0,
             {},
             "e",
             "Z123"});
    edits.push_back({zzh::marc_edit::kind::add_field, ours.fields.size(), 0, "905", "e", "Z123"});
    zzh::marc_record walked = ours;
    walked.regular = false;
    std::string error_ours, error_walked;
    if (zzh::edit_iso2709(ours, edits, error_ours) != zzh::edit_iso2709(walked, edits, error_walked) ||
        error_ours != error_walked) {
      std::fprintf(stderr, "the edit from the parsed directory differs\n");
      std::abort();
    }
    // A conversion writes a record whole or not at all: what YAZ writes, in either format, reads
    // back as the same fields.
    if (!ours.damaged)
      for (const auto format : {zzh::marc_format::iso2709, zzh::marc_format::marcxml}) {
        zzh::marc_yaz_writer writer(format, "utf-8");
        std::string written, error;
        if (!writer.write(ours, written, error)) continue;
        writer.finish(written);
        const auto back = zzh::open_marc_reader(written, format, "utf-8");
        zzh::marc_record again;
        zzh::fuzz::check(back->next(again) && !again.damaged && zzh::fuzz::same_fields(ours, again),
                         "a converted record reads back as it was");
      }
  }

  // The file as records: whatever is in it, the reader stops or goes on without reading outside it.
  zzh::iso2709_reader reader(file, encoding);
  zzh::marc_record record;
  std::size_t end = 0;
  while (reader.next(record)) {
    if (record.offset < end || record.offset + record.raw.size() > file.size()) std::abort();
    end = record.offset + record.raw.size();
  }
  return 0;
}
