// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The zip archive of an XLSX workbook through libzip: opened over its bytes, and its parts read a
// piece at a time, never more than xlsx_part_limit of any.
#pragma once

#include <zip.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zzh::xlsx {

struct zip_closer {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using zip_archive = std::unique_ptr<zip_t, zip_closer>;

// The archive in bytes. One opened for writing (kept_source set) works on a copy of its own: libzip
// frees the buffers of an archive it has written, and takes parts of the old one into the new.
zip_archive open_archive(std::string_view bytes, int flags, zip_source_t** kept_source,
                         std::string& error);

/// Takes one piece of a part and whether it is the last (empty) one; false stops the reading.
using part_consumer = std::function<bool(std::string_view piece, bool last)>;

// A part read a piece at a time into `consume` (false stops), at most xlsx_part_limit bytes whatever
// its entry claims, `last` set on the final (empty) piece; false with error when it is missing,
// larger or damaged.
bool read_part_pieces(zip_t* archive, const std::string& name, const part_consumer& consume,
                      std::string& error);

// The whole part, within the same limit.
bool read_part(zip_t* archive, const std::string& name, std::string& out, std::string& error);

}  // namespace zzh::xlsx
