// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/file_io.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "util/text_utils.h"

namespace zzh {

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
  std::error_code ec;
  // A directory opens as a stream on some systems and reads as empty: it is no readable file.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // One read of the size the file has; a file that grew meanwhile is read on to its end.
  std::string ls_bytes(static_cast<std::size_t>(std::filesystem::file_size(file, ec)), '\0');
  if (ec) ls_bytes.clear();
  in.read(ls_bytes.data(), static_cast<std::streamsize>(ls_bytes.size()));
  ls_bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in) ls_bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return ls_bytes;
}

bool write_file_bytes(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

std::optional<std::u16string> read_utf8_file(const std::filesystem::path& file) {
  auto lo_bytes = read_file_bytes(file);
  if (!lo_bytes) return std::nullopt;
  return utf8_to_u16(*lo_bytes);
}

}  // namespace zzh
