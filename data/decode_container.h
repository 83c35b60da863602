// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// decode_container: turns the scrambled container "wincon.dll" into the plain tab-separated author
// number table (decoding), or builds such a container from a plain file (encoding). The plain files
// are UTF-8, the container UTF-16LE (layout in scrambled_file.h). Its message boxes reach the caller
// through the warning seam, so that this code has no user interface.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zzh {

/// The decoder's own warning texts (title "警告").
inline constexpr char16_t decode_warning_title[] = u"警告";
inline constexpr char16_t decode_damaged_text[] = u"数据库遭到破坏，请重新安装本系统进行修复!";
inline constexpr char16_t decode_no_decoy_text[] = u"加密库dbctrs7.dll没有找到!";

/// The warning seam: a modal message box with the given title and text (exclamation icon, OK button).
/// The call returns when the user has dismissed it.
using warning_sink = std::function<void(const std::u16string& title, const std::u16string& text)>;

/// The container bytes (UTF-16LE with byte-order mark) that carry `plain` behind the decoy `decoy`
/// (cut to the decoy length), the padding and the marker.
std::string build_container(std::u16string_view plain, std::u16string_view decoy);

/// The plain text carried by the container bytes, or std::nullopt when they are no container: an odd
/// number of bytes, no marker, or a payload of another length than the one the container carries
/// (cut short or lengthened; a container without a length is taken as it stands).
std::optional<std::u16string> open_container(std::string_view bytes);

/// `way` false: decodes the container `src_file` into the plain file `dec_file`. `way` true:
/// encodes the plain file `src_file`, behind the decoy "dbctrs7.txt" of the current directory, into
/// the container `dec_file`. Returns true when the output file was written. Failures: the input
/// cannot be read, or (decoding) holds no marker or an odd number of bytes, warn decode_damaged_text;
/// (encoding) no decoy warns decode_no_decoy_text; an output that
/// cannot be written returns false silently. On any failure no output is written. A warn of nullptr
/// shows nothing.
bool decode_container(const std::u16string& src_file, const std::u16string& dec_file, bool way,
                      const warning_sink& warn);

}  // namespace zzh
