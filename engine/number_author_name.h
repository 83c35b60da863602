// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The entry of the author number engine. The pipeline of one request:
//
//   name as typed
//     -> preparation (prepare_name, engine/name_preparation.h): of a statement its first author's
//        heading; trim, drop annotations ((清), [英], (1881-1936)) and a trailing role word (主编, 著 ...),
//        digits to Chinese numerals, shorten 中国共产党 / 中国人民解放军 / 中华人民共和国, keep only
//        U+4E00..U+9FA5
//     -> search (number_author_name): the whole prepared name as a surname part, then first parts of
//        N-1 ... 1 characters with the rest as the given name, until one attempt hits
//     -> surname (number_for_split): the surname's rows in the author number table; several
//        readings go to the pronunciation chooser; a rare one-character surname gets "000" or ".91"
//     -> number (compose_number): the segment from the given name's pinyin, the row's
//        decoded main number, plus the sub-division number (subdivision_number)
//     -> author number, e.g. "Z156", and the process text that explains each step, line by line.
#pragma once

#include <string>
#include <string_view>

#include "data/reference_table.h"
#include "engine/name_preparation.h"
#include "engine/pinyin_chooser.h"
#include "engine/reading_hints.h"

namespace zzh {

/// The process text's first line is this, the prepared name, "”！" and a line feed.
inline constexpr std::u16string_view preparation_line_start =
    u"将阿拉伯数字转换成中文汉字，按规则替换专号词,并去除里面的所有非汉字,结果为：“";

/// The author number of the prepared `name`, or the empty text when no split of its prepared text
/// gives one (also for a name that is empty after preparation). `process` is replaced by the
/// complete process text (every line ends with a line feed): of a statement the line that says which
/// author it gives, the line of the dropped annotations when there were any, the preparation line
/// (preparation_line_start), then the search's. `author_table` is left selected by the last
/// condition the engine set; `dictionary` is only read. `chooser` answers polyphonic surnames
/// (empty: no choice); a surname it does not answer takes its reading in `usual` (a library's
/// usual readings), else the first. `last` (when not null) keeps the last question put about a
/// polyphonic surname and its answer; its `asked` is cleared first.
std::u16string number_author_name(const prepared_name& name, std::u16string& process,
                                  reference_table& author_table, const reference_table& dictionary,
                                  const question_chooser& chooser = {}, const reading_hints* usual = nullptr,
                                  answered_question* last = nullptr);

/// The same for `name` as typed (prepared as a name).
std::u16string number_author_name(const std::u16string& name, std::u16string& process,
                                  reference_table& author_table, const reference_table& dictionary,
                                  const question_chooser& chooser = {}, const reading_hints* usual = nullptr);

}  // namespace zzh
