// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The entry of the author number engine. The pipeline of one request:
//
//   name as typed
//     -> preparation (guf_get_zzh): trim, drop leading annotations ((清), [英]) and a trailing role
//        word (主编, 著 ...), digits to Chinese numerals, shorten 中国共产党 / 中国人民解放军 /
//        中华人民共和国, keep only U+4E00..U+9FA5
//     -> search (guf_get_zzh): the whole prepared name as a surname part, then first parts of
//        N-1 ... 1 characters with the rest as the given name, until one attempt hits
//     -> surname (guf_get_authornumber): the surname's rows in the author number table; several
//        readings go to the pronunciation chooser; a rare one-character surname gets "000" or ".91"
//     -> number (guf_compose_authornumber): the segment from the given name's pinyin, the row's
//        decoded main number, plus the sub-division number (guf_get_authornumber_sub)
//     -> author number, e.g. "Z156", and the process text that explains each step, line by line.
#pragma once

#include <string>
#include <string_view>

#include "data/reference_table.h"
#include "engine/pinyin_chooser.h"

namespace zzh {

/// The process text's first line is this, the prepared name, "”！" and a line feed.
inline constexpr std::u16string_view preparation_line_start =
    u"将阿拉伯数字转换成中文汉字，按规则替换专号词,并去除里面的所有非汉字,结果为：“";

/// The author number of the name ls_zzm, or the empty text when no split of the prepared name gives
/// one (also for a name that is empty after preparation). lb_zzm true drops a trailing role word.
/// ls_msg is replaced by the complete process text (every line ends with a line feed). lds_zzhmk is
/// left filtered by the last condition the engine set; lds_pyk is only read. chooser answers
/// polyphonic surnames (empty: no choice, the first reading).
std::u16string guf_get_zzh(const std::u16string& ls_zzm, bool lb_zzm, std::u16string& ls_msg,
                           reference_table& lds_zzhmk, const reference_table& lds_pyk,
                           const pinyin_chooser& chooser = {});

/// The name preparation alone: the prepared name P that guf_get_zzh searches. Leading bracketed
/// annotations ((清), [英], 〔美〕 ...) are dropped before the role words; an empty name gives "".
std::u16string prepare_author_name(const std::u16string& ls_zzm, bool lb_zzm);

}  // namespace zzh
