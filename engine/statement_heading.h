// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// From what a catalogue holds to the name that is numbered: the bracketed annotations around a name
// ((清)曹雪芹, 鲁迅(1881-1936), 鲁迅（周树人）) and the first author's heading in a statement of
// responsibility (CNMARC 200 $f, MARC21 245 $c, a sheet's statement column): "(明)吴承恩著；李卓吾评"
// is 吴承恩's book, "〔美〕马克·吐温著" 吐温's.
#pragma once

#include <string>
#include <string_view>

namespace zzh {

/// A name split into the annotations in brackets before it, itself, and those after it; the three
/// views together are the whole text given.
struct annotated_name {
  std::u16string_view leading;
  std::u16string_view name;
  std::u16string_view trailing;
};

/// The annotations around `name` (already trimmed): a leading one runs from an opening bracket at the
/// start to the first closing bracket of its kind, with the spaces after it; a trailing one from the
/// last opening bracket of its kind to a closing bracket at the end, with the spaces before it, and is
/// taken only when a Chinese character (U+4E00..U+9FA5) stays before it ("Smith, J. (史密斯)" keeps
/// its bracket). Brackets: （） () [] ［］ 〔〕 【】 〖〗 〘〙 {} ｛｝ 〈〉; an opening bracket that never
/// closes, or one in the middle of the name, stays in the name. Title marks 《》 are no annotation.
annotated_name split_annotations(std::u16string_view name);

/// The first author's heading in a statement of responsibility, and what was dropped around it.
struct statement_heading {
  /// The heading, a part of the statement: empty when the statement names no author ("著", "").
  std::u16string heading;
  /// What came before it and after it in the statement (the heading is exactly between the two).
  std::u16string before;
  std::u16string after;
};

/// The first author of `statement`: the first responsibility (up to ； or ;, or a parallel statement
/// after =), its leading annotations, its first name (up to ， , 、 or an 等 that a role word,
/// punctuation or the end follows: not the 等 of 高等教育出版社), and without the trailing
/// annotations, punctuation and role word (主编, 著, 撰, 校注, 等著 ...: whatever the name's length,
/// since a statement always ends with one) after it; for a name marked foreign by a leading
/// nationality (〔美〕, not a dynasty such as （清） or （清末）), the part after its last middle dot
/// (马克·吐温 -> 吐温). Separators inside brackets do not count ("莎士比亚(Shakespeare, W.)著" is one name).
statement_heading heading_of_statement(std::u16string_view statement);

}  // namespace zzh
