// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/sheet.h"
#include "util/encoding_converter.h"

namespace zzh {

// Converts a whole text in one call. The converter takes the target encoding before the source,
// the reverse of the order here. An unknown pair empties out; invalid input is reported by its
// byte position.
bool convert_encoding(std::string_view bytes, const char* from, const char* to, std::string& out,
                      std::string& error) {
  encoding_converter converter(to, from);
  if (!converter.known()) {
    out.clear();
    error = std::string("iconv cannot convert ") + from + " to " + to;
    return false;
  }
  std::size_t bad_at = 0;
  if (converter.convert(bytes, out, bad_at)) return true;
  error = "byte " + std::to_string(bad_at) + " is not valid " + from;
  return false;
}

}  // namespace zzh
