// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// What a catalogue's number is: the author number at the start of the value a record or sheet row
// holds, as the engine writes it, so that a library's numbers can be learned from and compared
// with the engine's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zzh {

/// The author number at the start of a catalogue's value: the letter, the number, and a rare
/// surname's ".9N" mark. What follows (":2", "/3", "-1", "(2)", a volume mark) is not part of it.
struct catalogue_number {
  char16_t letter = 0;
  std::int32_t value = 0;
  std::u16string rare;  // ".91" or empty
  /// As the engine writes it: "Z156", "Z015.91".
  std::u16string text() const;
};

/// The author number that `value` starts with; std::nullopt for a value that is none (empty, a
/// sequence number such as "1234", no digit after the letter, garbled text).
std::optional<catalogue_number> parse_catalogue_number(std::string_view value);

}  // namespace zzh
