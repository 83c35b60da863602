// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The preparation of a name, done once for each name that is numbered: of a statement of
// responsibility its first author's heading; spaces trimmed; the annotations in brackets before and
// after the name ((清), [英], (1881-1936)) dropped; a trailing role word (主编, 著 ...) dropped; digits to
// Chinese numerals; 中国共产党 / 中国人民解放军 / 中华人民共和国 shortened; then only U+4E00..U+9FA5 kept.
// The typed result travels on: the search numbers its prepared text and writes its first process
// lines from it, and the front ends report from it what was dropped and removed.
#pragma once

#include <string>
#include <string_view>

namespace zzh {

/// What a batch item holds: a name as the window takes it (also a 7XX heading), or a statement of
/// responsibility (200 $f, 245 $c, a sheet's statement column), whose first author's heading
/// (heading_of_statement) is numbered, with a first process line that says what was dropped.
enum class name_form { name, statement };

/// What preparation removes from a name that its reader would miss, each run of characters as it
/// stood, runs apart by a space: Latin letters ("IBM" of IBM中国公司, "John Smith") and characters
/// outside U+4E00..U+9FA5 that are letters or ideographs of their own (䶮, 𬌗, 〇, kana, Hangul, Greek,
/// Cyrillic). Spaces, punctuation, digits (which become numerals) and the annotations are not listed.
struct removed_characters {
  std::u16string latin;
  std::u16string outside;
};

/// One name as preparation left it.
struct prepared_name {
  name_form form = name_form::name;
  /// The text as given: the name, or the whole statement of responsibility.
  std::u16string given;
  /// Of a statement: its first author's heading (empty when it names none), which is the name
  /// prepared, and what came before and after it in the statement. All three empty for a name.
  std::u16string heading;
  std::u16string before_heading;
  std::u16string after_heading;
  /// The name (the heading of a statement) without its spaces at both ends, split as
  /// split_annotations splits it: the annotations dropped before and after it, and the name between.
  std::u16string leading_annotation;
  std::u16string name;
  std::u16string trailing_annotation;
  /// What preparation removed from `name` without a word.
  removed_characters removed;
  /// The Chinese characters that the search numbers (empty: none left).
  std::u16string prepared;
};

/// Prepares `text` as a name, or as a statement of responsibility whose first author's heading is
/// the name. An empty text gives an empty prepared name.
prepared_name prepare_name(std::u16string_view text, name_form form = name_form::name);

/// The same into `into`, every part of it set again, its texts keeping their buffers (a batch
/// prepares each name into the one it keeps).
void prepare_name(std::u16string_view text, name_form form, prepared_name& into);

/// The prepared text alone of a name (prepare_name(name).prepared).
std::u16string prepare_author_name(const std::u16string& name);

/// What preparation removes from a name without a word (prepare_name(name).removed).
removed_characters characters_removed(const std::u16string& name);

}  // namespace zzh
