// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/xlsx_archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "records/formats/sheet.h"

namespace zzh::xlsx {

zip_archive open_archive(std::string_view bytes, int flags, zip_source_t** kept_source,
                         std::string& error) {
  zip_error_t zip_error;
  zip_error_init(&zip_error);
  void* copy = nullptr;
  if (kept_source) {
    copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy) {
      error = "out of memory";
      return nullptr;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
  }
  zip_source_t* source =
      zip_source_buffer_create(copy ? copy : bytes.data(), bytes.size(), copy ? 1 : 0, &zip_error);
  if (!source) std::free(copy);
  zip_archive archive(source ? zip_open_from_source(source, flags, &zip_error) : nullptr);
  if (!archive) {
    if (source) zip_source_free(source);
    error = std::string("not an XLSX file (") + zip_error_strerror(&zip_error) + ")";
  } else if (kept_source) {
    zip_source_keep(source);
    *kept_source = source;
  }
  zip_error_fini(&zip_error);
  return archive;
}

bool read_part_pieces(zip_t* archive, const std::string& name, const part_consumer& consume,
                      std::string& error) {
  zip_file_t* file = zip_fopen(archive, name.c_str(), 0);
  if (!file) {
    error = "the workbook has no part " + name;
    return false;
  }
  // Pieces of the size the entry claims, doubling up to 4 MiB when it claims too little: expat
  // (before 2.6) scans a token that spans pieces again with each new one.
  zip_stat_t stat;
  zip_stat_init(&stat);
  const bool sized = zip_stat(archive, name.c_str(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
  constexpr std::size_t largest_piece = std::size_t{4} << 20;
  std::size_t piece_size = std::clamp<std::size_t>(sized ? stat.size + 1 : 0, 4096, largest_piece);
  std::unique_ptr<char[]> buffer(new char[piece_size]);
  std::size_t total = 0;
  bool ok = true;
  while (ok) {
    const zip_int64_t got = zip_fread(file, buffer.get(), piece_size);
    if (got < 0) {
      error = "the workbook's part " + name + " cannot be unpacked (" + zip_file_strerror(file) + ")";
      ok = false;
      break;
    }
    total += static_cast<std::size_t>(got);
    if (total > xlsx_part_limit) {
      error = "the workbook's part " + name + " unpacks to more than " +
              std::to_string(xlsx_part_limit >> 20) + " MiB";
      ok = false;
      break;
    }
    ok = consume(std::string_view(buffer.get(), static_cast<std::size_t>(got)), got == 0);
    if (got == 0) break;
    if (static_cast<std::size_t>(got) == piece_size && piece_size < largest_piece) {
      piece_size *= 2;
      buffer.reset(new char[piece_size]);
    }
  }
  zip_fclose(file);
  return ok;
}

bool read_part(zip_t* archive, const std::string& name, std::string& out, std::string& error) {
  out.clear();
  return read_part_pieces(
      archive, name,
      [&out](std::string_view piece, bool) {
        out += piece;
        return true;
      },
      error);
}

}  // namespace zzh::xlsx
