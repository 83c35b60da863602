// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "data/file_io.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "data/file_io_platform.h"
#include "util/text_utils.h"

namespace zzh {

std::string random_leaf(const std::filesystem::path& target) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string leaf(1, '.');
  leaf += utf8_of_path(target.filename());
  leaf += '.';
  for (int i = 0; i < 6; ++i) leaf += letters[pick(random)];
  return leaf;
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
  std::error_code ec;
  // A directory opens as a stream on some systems and reads as empty: it is no readable file.
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // One read of the size the file has; a file that grew meanwhile is read on to its end.
  std::string bytes(static_cast<std::size_t>(std::filesystem::file_size(file, ec)), '\0');
  if (ec) bytes.clear();
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  try {
    // The stream buffer throws where the system fails a read (EIO from /proc/self/mem), whatever
    // the stream's exception mask; that is a file that cannot be read.
    if (in) bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

bool is_same_file(const std::filesystem::path& output, const std::filesystem::path& input) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(input, ec)) return false;
  const bool same = std::filesystem::equivalent(output, input, ec);
  return same && !ec;
}

std::optional<std::u16string> read_utf8_file(const std::filesystem::path& file) {
  auto bytes = read_file_bytes(file);
  if (!bytes) return std::nullopt;
  return utf8_to_u16(*bytes);
}

}  // namespace zzh
