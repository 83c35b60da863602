// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the statement-of-responsibility parser and the annotation split with arbitrary text (the
// bytes as UTF-8, bad ones read as U+FFFD, or as UTF-16 code units when the first byte is odd, so
// that lone surrogates come too). Whatever the text: the heading is a part of the statement, exactly
// between what was dropped before and after it, and has no space at either end; the three parts of
// an annotated name are the name given; the preparation of the heading and the list of removed
// characters end.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/name_preparation.h"
#include "engine/statement_heading.h"
#include "util/text_utils.h"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::u16string text;
  if (data[0] % 2 == 1) {
    for (std::size_t i = 1; i + 1 < size; i += 2)
      text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  } else {
    text = zzh::utf8_to_u16(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  }

  const zzh::statement_heading got = zzh::heading_of_statement(text);
  check(got.before + got.heading + got.after == text, "before + heading + after is the statement");
  const auto is_space = [](char16_t c) { return c == u' ' || c == u'\u3000' || c == u'\u00A0' || c == u'\t'; };
  check(got.heading.empty() || (!is_space(got.heading.front()) && !is_space(got.heading.back())),
        "the heading has no space at either end");

  const std::u16string trimmed = zzh::trim_spaces(text);
  const zzh::annotated_name parts = zzh::split_annotations(trimmed);
  check(std::u16string(parts.leading) + std::u16string(parts.name) + std::u16string(parts.trailing) == trimmed,
        "leading + name + trailing is the name given");

  const std::u16string prepared = zzh::prepare_author_name(got.heading);
  check(prepared.size() <= got.heading.size(), "preparation never lengthens the heading");
  const zzh::removed_characters removed = zzh::characters_removed(text);
  check(removed.latin.size() + removed.outside.size() <= 2 * text.size(), "the removed runs come from the name");
  return 0;
}
