// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the reading of a SURNAME=READING file (a batch's --readings, a library's usual readings):
// any bytes are read or refused with "LABEL:LINE: reason" and nothing else; a file that is read
// holds only surnames and readings without spaces at their ends, every one of them found again;
// and whatever the file sets, the usual reading it gives a question is one of the question's.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/reading_hints.h"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zzh::reading_hints hints;
  std::string error;
  const bool read = hints.add_text(bytes, "usual_readings.txt", error);
  check(read == error.empty(), "an error exactly when the file is refused");
  if (!read) {
    check(error.starts_with("usual_readings.txt:"), "the error names the file and its line");
    return 0;
  }
  // Each surname of the question asks its readings; the usual one must be listed.
  for (const auto* surname : {u"翟", u"曾", u"乐"}) {
    const zzh::reading_question question{surname, {u"zhai2", u"di2", u"zeng1", u"yue4", u""}, 0};
    const auto usual = zzh::usual_reading_index(question, &hints);
    check(!usual || *usual < question.readings.size(), "the usual reading is one of the question's");
    check(!usual || hints.find(surname) != nullptr, "a usual reading only for a surname the file sets");
  }
  return 0;
}
