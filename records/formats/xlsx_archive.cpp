// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/formats/xlsx_archive.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "records/formats/sheet.h"

namespace zzh::xlsx {

// Opens a workbook's bytes as a zip archive, finds the entry that holds a part, and unpacks it
// under a size limit. A relationship's target becomes a part name in resolve_target,
// part_index::entry gives the entry's actual spelling, and read_part_pieces opens it by that exact
// name. The index answers only for the archive last given to build. An archive opened with
// kept_source hands the caller an extra reference to its source, which the caller must release.
zip_archive open_archive(std::string_view bytes, int flags, zip_source_t** kept_source,
                         std::string& error) {
  zip_error_t zip_error;
  zip_error_init(&zip_error);
  void* copy = nullptr;
  if (kept_source) {
    // Allocated with malloc because libzip releases a buffer it owns with free. Asking for one
    // byte when the input is empty makes a null result mean only that memory ran out.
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
    // libzip takes the source over only when the open succeeds; after a failure it must be freed
    // here, and the copy goes with it.
    if (source) zip_source_free(source);
    error = std::string("not an XLSX file (") + zip_error_strerror(&zip_error) + ")";
  } else if (kept_source) {
    // The archive drops its own reference when it is closed or discarded; this second one keeps
    // the source readable after that.
    zip_source_keep(source);
    *kept_source = source;
  }
  zip_error_fini(&zip_error);
  return archive;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The form in which two names of one part are equal: no leading slash, percent-encoding decoded,
// ASCII letters in lower case.
std::string matching_form(std::string_view name) {
  if (name.starts_with('/')) name.remove_prefix(1);
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // A "%" without two hex digits after it stays as it is. "%41" gives 4 * 16 + 1 = 65, "A",
    // which the line below then lowers to "a" like any other letter.
    if (c == '%' && i + 2 < name.size() && hex_value(name[i + 1]) >= 0 && hex_value(name[i + 2]) >= 0) {
      c = static_cast<char>(hex_value(name[i + 1]) * 16 + hex_value(name[i + 2]));
      i += 2;
    }
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

}  // namespace

bool part_index::build(zip_t* archive, std::string& error) {
  m_entries.clear();
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (!name) {
      error = std::string("not an XLSX file (") + zip_strerror(archive) + ")";
      return false;
    }
    const std::string_view entry = name;
    if (entry.empty() || entry.ends_with('/')) continue;
    // When the form is already taken, at points to the earlier entry, so the message can tell one
    // name used twice from two spellings of one part.
    const auto [at, added] = m_entries.emplace(matching_form(entry), entry);
    if (added) continue;
    if (at->second == entry)
      error = "the workbook holds two entries named " + at->second;
    else
      error =
          "the workbook holds entries " + at->second + " and " + std::string(entry) + ", which name one part";
    return false;
  }
  return true;
}

std::optional<std::string> part_index::entry(std::string_view part_name) const {
  const auto found = m_entries.find(matching_form(part_name));
  if (found == m_entries.end()) return std::nullopt;
  return found->second;
}

// From "xl/workbook.xml", the target "../docProps/./app.xml" makes "xl/../docProps/./app.xml":
// "xl" is taken back by "..", "." is dropped, and "docProps/app.xml" remains.
std::string resolve_target(std::string_view source, std::string_view target) {
  std::string path;
  if (!target.starts_with('/')) {
    const auto slash = source.rfind('/');
    if (slash != std::string_view::npos) path = source.substr(0, slash + 1);
  }
  path += target;
  // Segments of the path, "." dropped and ".." taking the one before it (none above the root).
  std::vector<std::string_view> segments;
  const std::string_view whole = path;
  std::size_t start = whole.starts_with('/') ? 1 : 0;
  // The bound includes the size itself, so a path ending in "/" yields a last empty segment and
  // keeps its slash. The segments are views into path, which must not change until they are
  // joined.
  while (start <= whole.size()) {
    auto end = whole.find('/', start);
    if (end == std::string_view::npos) end = whole.size();
    const std::string_view segment = whole.substr(start, end - start);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != ".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::string resolved;
  for (const auto segment : segments) {
    if (!resolved.empty()) resolved += '/';
    resolved += segment;
  }
  return resolved;
}

std::string relationships_part(std::string_view source) {
  const auto slash = source.rfind('/');
  // "xl/workbook.xml" splits after its last slash and gives "xl/_rels/workbook.xml.rels"; a name
  // without a slash counts as all file name.
  const std::size_t file = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(source.substr(0, file)) + "_rels/" + std::string(source.substr(file)) + ".rels";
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
  // The extra byte keeps an entry of exactly its claimed size from filling the buffer, which would
  // make it grow for nothing: 10,000 bytes get a buffer of 10,001. An entry without a size starts
  // at 4096.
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
    // Counts the bytes actually unpacked, and does so before consume, which never sees the piece
    // that crosses the limit.
    if (total > xlsx_part_limit) {
      error = "the workbook's part " + name + " unpacks to more than " +
              std::to_string(xlsx_part_limit >> 20) + " MiB";
      ok = false;
      break;
    }
    // At the end of the part consume is called once more with an empty piece, and its answer then
    // decides the result. When consume returns false, error is not set here.
    ok = consume(std::string_view(buffer.get(), static_cast<std::size_t>(got)), got == 0);
    if (got == 0) break;
    // A full buffer suggests that more follows. Its content can be dropped because consume has
    // already had it; from 4096 bytes, ten doublings reach 4 MiB.
    if (static_cast<std::size_t>(got) == piece_size && piece_size < largest_piece) {
      piece_size *= 2;
      buffer.reset(new char[piece_size]);
    }
  }
  zip_fclose(file);
  return ok;
}

// On failure out may still hold the pieces unpacked before it.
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
