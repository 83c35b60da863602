// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Text helpers shared by the whole core: the replace-all of name preparation and of the process-text
// display, UTF-8 <-> UTF-16 conversion for files and terminals, and the small amount of
// case mapping and trimming that the rules need. Text is UTF-16 code units (std::u16string); lengths
// and positions count code units. C++ strings are never absent, so the rules' handling of absent
// texts needs no code here: every argument is a (possibly empty) text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zzh {

/// Replaces every occurrence of `from` in `text` by `to`, searching again from the start of the new
/// text after each replacement, so that text brought in by a replacement is searched too ("aabb"
/// with "ab" -> "" gives ""). An empty `from` returns `text` unchanged. A replacement that contains
/// its own search text would never end; it is done in one left-to-right pass, and so is a call that
/// keeps forming the search text anew after 8 * length(text) + 64 replacements ("aab" with "ab" ->
/// "bbaa" gives "abbaa"). Name preparation (one character or an organisation name at a time) and
/// the process text's display form both use it.
std::u16string replace_all(std::u16string text, const std::u16string& from, const std::u16string& to);

/// The UTF-8 byte-order mark, which a text file may begin with (Excel's UTF-8 CSV does).
inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

/// UTF-8 -> UTF-16. A byte-order mark at the start is dropped; invalid bytes become U+FFFD.
std::u16string utf8_to_u16(std::string_view utf8);

/// UTF-16 -> UTF-8. A lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
std::string u16_to_utf8(std::u16string_view text);
/// The number of bytes u16_to_utf8(text) has, counted without making them.
std::size_t utf8_size(std::u16string_view text);

/// UTF-16 -> UTF-8 for text that must stay as damaged as it came (a Windows program's arguments): a
/// lone surrogate keeps its own three bytes (ED A0 80 for U+D800), which UTF-8 does not allow, so
/// that a UTF-8 reader finds the text not valid and reads the surrogate as one U+FFFD, as it reads
/// the bad bytes of an argument on Linux.
std::string u16_to_utf8_keeping_lone_surrogates(std::u16string_view text);

/// A path from UTF-8 text, so that names with Chinese characters work on every platform. Where paths
/// are UTF-16 (Windows), bytes that are not valid UTF-8 become U+FFFD.
std::filesystem::path path_from_utf8(std::string_view utf8);

/// A path from UTF-16 text (converted through UTF-8).
std::filesystem::path path_from_u16(std::u16string_view text);

/// A path's name as UTF-8 text; where paths are UTF-16 (Windows), a lone surrogate becomes U+FFFD.
std::string utf8_of_path(const std::filesystem::path& path);

/// A path's name as UTF-16 text (what decode_container takes).
std::u16string u16_of_path(const std::filesystem::path& path);

/// Removes ordinary spaces (U+0020) at both ends; other white space is kept.
std::u16string trim_spaces(std::u16string_view text);

/// Upper-cases ASCII and Latin-1 letters (pinyin as the tables write it, ü included); other code
/// units are kept.
std::u16string to_upper(std::u16string_view text);

/// Lower-cases ASCII and Latin-1 letters; other code units are kept.
std::u16string to_lower(std::u16string_view text);

/// A count with its noun for summaries: "1 record read", "3 records read".
std::string count_text(long count, std::string_view one, std::string_view many);

/// Convenience for literals in tests and callers: UTF-8 -> UTF-16.
inline std::u16string u16(std::string_view utf8) { return utf8_to_u16(utf8); }

}  // namespace zzh
