// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Conversion between UTF-8 and the encodings in which Chinese Windows programs save text (GB18030,
// its subset GBK), through the C library's iconv, or on Windows through the system's code pages
// (54936, 936): the batch input, the sheets and their tests all convert here. One converter serves
// one direction for as many texts as needed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zzh {

class encoding_converter {
 public:
  /// A converter from the encoding named from to the one named to, in iconv's names ("UTF-8",
  /// "GB18030", "GBK"; on Windows these three alone).
  encoding_converter(const char* to, const char* from);
  ~encoding_converter();
  encoding_converter(const encoding_converter&) = delete;
  encoding_converter& operator=(const encoding_converter&) = delete;

  /// False when the C library (the system, on Windows) cannot convert between the two encodings.
  bool known() const;

  /// Converts the whole of bytes into out (its old content replaced). A byte sequence that is no
  /// character of the source encoding, or a text that ends inside one, has its first byte written
  /// as replacement, and conversion goes on after that byte. Without a converter (known() false),
  /// ASCII bytes are kept and every other byte is written as replacement. True when no byte was
  /// replaced and the converter is known.
  bool convert_replacing(std::string_view bytes, std::string& out, std::string_view replacement);

  /// Converts bytes into out (its old content replaced) up to the first byte sequence that is no
  /// character of the source encoding, whose offset in bytes goes to bad_at. True when every byte
  /// was converted; false, with nothing converted and bad_at 0, when the converter is not known.
  bool convert(std::string_view bytes, std::string& out, std::size_t& bad_at);

 private:
  /// What a converter that is not known gives: the ASCII bytes kept, every other byte replaced.
  static void keep_ascii(std::string_view bytes, std::string& out, std::string_view replacement) {
    for (const char c : bytes)
      out += static_cast<unsigned char>(c) < 0x80 ? std::string_view(&c, 1) : replacement;
  }

#ifdef _WIN32
  unsigned m_from_code_page = 0;
  unsigned m_to_code_page = 0;
#else
  void* m_iconv;
#endif
};

}  // namespace zzh
