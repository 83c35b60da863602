// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The zip archive of an XLSX workbook through libzip: opened over its bytes, and its parts read a
// piece at a time, never more than xlsx_part_limit of any.
#pragma once

#include <zip.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// The archive's entries by the part each holds, matched as a package matches part names: ASCII
// letters of either case alike, a percent-encoded character as the character, with or without the
// leading slash. Folders (names ending in "/") hold no part.
class part_index {
 public:
  // False with error when two entries hold one part (one name twice, or names equal as part
  // names): readers differ in which of them they take.
  bool build(zip_t* archive, std::string& error);
  // The name of the entry holding part_name; nullopt when none does.
  std::optional<std::string> entry(std::string_view part_name) const;

 private:
  std::map<std::string, std::string> m_entries;  // entry names by their part name's matching form
};

// The part a relationship's target names, from the part holding the relationship (`source`, empty
// for the package's own relationships): relative to the source's folder, or to the package's root
// when it starts with "/", with "." and ".." segments resolved; without the leading slash, as an
// entry is named.
std::string resolve_target(std::string_view source, std::string_view target);

// The part holding the relationships of part `source` (empty: the package's own, "_rels/.rels").
std::string relationships_part(std::string_view source);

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
