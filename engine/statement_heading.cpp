// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/statement_heading.h"

#include <algorithm>
#include <iterator>

#include "engine/chinese_characters.h"

namespace zzh {

namespace {

// The brackets of annotations, each opening bracket with its closing one at the same position.
constexpr std::u16string_view opening_brackets = u"（([［〔【〖〘{｛〈";
constexpr std::u16string_view closing_brackets = u"）)]］〕】〗〙}｝〉";

// Role words that end a statement, the longer tried first: "张三总主编" is 张三's, not 张三总's.
constexpr std::u16string_view role_words_3[] = {u"总主编", u"副主编"};
constexpr std::u16string_view role_words_2[] = {
    u"编写", u"编著", u"编辑", u"选编", u"主编", u"原著", u"合著", u"校注", u"整理", u"口述",
    u"讲述", u"编选", u"选注", u"译注", u"评注", u"编译", u"编纂", u"总纂", u"改编", u"执笔",
    u"著译", u"译著", u"合译", u"等著", u"等编", u"等译", u"点校", u"校点", u"笺注", u"翻译",
    u"主译", u"编绘", u"编制", u"集注", u"集解", u"集释", u"集评", u"撰文", u"摄影", u"主审",
    u"审订", u"审定", u"审校", u"修订", u"编注", u"著绘", u"撰稿", u"编撰", u"撰著", u"辑录",
    u"辑注", u"辑校", u"校订", u"校勘", u"校释", u"校译", u"译校", u"注释", u"注译", u"评点",
    u"点评", u"编订", u"增订", u"编次", u"主笔", u"编审", u"绘图", u"绘画", u"插图", u"改写",
    u"缩写", u"选译", u"编述", u"译述", u"汇编", u"疏证", u"笺释", u"编校", u"作曲", u"作词"};
// Each ends its two-character words too, so those come first: 集注 is 朱熹's, not 朱熹集's.
constexpr std::u16string_view role_words_1[] = {u"编", u"著", u"译", u"撰", u"注", u"辑", u"纂",
                                                u"绘", u"画", u"摄", u"评", u"述", u"等"};

// Chinese periods that a catalogue puts in brackets before an author of that time, alone or
// several with their qualifiers (清末, 元末明初). Any other mark of Chinese characters there is a nationality
// ([美], 〔英〕, （日本）), which makes the name a foreign one.
constexpr std::u16string_view periods[] = {
    u"夏",     u"商",     u"周",       u"西周",   u"东周",     u"春秋", u"战国", u"先秦", u"秦",   u"汉",
    u"西汉",   u"东汉",   u"新",       u"三国",   u"魏",       u"蜀",   u"吴",   u"晋",   u"西晋", u"东晋",
    u"十六国", u"前秦",   u"后秦",     u"南北朝", u"南朝",     u"北朝", u"宋",   u"齐",   u"梁",   u"陈",
    u"南朝宋", u"南朝齐", u"南朝梁",   u"南朝陈", u"北魏",     u"东魏", u"西魏", u"北齐", u"北周", u"隋",
    u"唐",     u"五代",   u"后梁",     u"后唐",   u"后晋",     u"后汉", u"后周", u"十国", u"南唐", u"前蜀",
    u"后蜀",   u"吴越",   u"辽",       u"西夏",   u"金",       u"北宋", u"南宋", u"元",   u"明",   u"南明",
    u"清",     u"民国",   u"中华民国", u"近代",   u"现代",     u"当代", u"古代", u"中",   u"中国", u"漢",
    u"西漢",   u"東漢",   u"晉",       u"東晉",   u"西晉",     u"齊",   u"陳",   u"東周", u"後漢", u"後唐",
    u"後周",   u"後晉",   u"遼",       u"民國",   u"中華民國", u"當代"};

// The middle dots between the parts of a foreign name (马克·吐温, 让-保罗・萨特, J.K.罗琳).
constexpr std::u16string_view name_dots = u"\u00B7\u2027\u30FB\uFF65\u2022\u2219\u22C5\uFF0E.";

// The first responsibility ends at the next one (；) or at a parallel statement (= by Zhang San).
constexpr std::u16string_view responsibility_ends = u"；;=＝";
constexpr std::u16string_view name_ends = u"，,、";

bool is_space(char16_t c) { return c == u' ' || c == u'\u3000' || c == u'\u00A0' || c == u'\t'; }

// In a statement a line break (a record's subfield or a quoted cell can hold one) stands between its
// parts as a space does.
bool is_statement_space(char16_t c) {
  return is_space(c) || (c >= u'\n' && c <= u'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Punctuation and spaces that may follow the role word or the name in a statement ("主编.", "著，").
bool is_trailing_punctuation(char16_t c) {
  constexpr std::u16string_view punctuation = u".,;:!?/\\=+-_~*&|'\"`^。．，；：！？、／＝～＋－…—–‘’“”·";
  return is_statement_space(c) || punctuation.find(c) != std::u16string_view::npos;
}

bool has_chinese_character(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), is_chinese_character);
}

// The leading annotation at `at` (its opening bracket): one past its closing bracket, or npos when
// `at` holds none (no opening bracket, or it does not close before `end`).
std::size_t leading_annotation_end(std::u16string_view text, std::size_t at, std::size_t end) {
  if (at >= end) return std::u16string_view::npos;
  const std::size_t kind = opening_brackets.find(text[at]);
  if (kind == std::u16string_view::npos) return kind;
  const std::size_t close = text.substr(0, end).find(closing_brackets[kind], at + 1);
  return close == std::u16string_view::npos ? close : close + 1;
}

// The trailing annotation that ends at `end` in text[begin, end): where its opening bracket is, or
// npos when there is none or no Chinese character would stay before it.
std::size_t trailing_annotation_start(std::u16string_view text, std::size_t begin, std::size_t end) {
  if (end <= begin + 1) return std::u16string_view::npos;
  const std::size_t kind = closing_brackets.find(text[end - 1]);
  if (kind == std::u16string_view::npos) return kind;
  const std::size_t open = text.substr(begin, end - 1 - begin).rfind(opening_brackets[kind]);
  if (open == std::u16string_view::npos) return open;
  if (!has_chinese_character(text.substr(begin, open))) return std::u16string_view::npos;
  return begin + open;
}

// The first place in text[begin, end), outside brackets, where `stops_at(i)` holds, or end.
template <class Stop>
std::size_t first_outside_brackets(std::u16string_view text, std::size_t begin, std::size_t end,
                                   Stop stops_at) {
  std::size_t depth = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char16_t c = text[i];
    if (opening_brackets.find(c) != std::u16string_view::npos) {
      ++depth;
    } else if (closing_brackets.find(c) != std::u16string_view::npos) {
      if (depth > 0) --depth;
    } else if (depth == 0 && stops_at(i)) {
      return i;
    }
  }
  return end;
}

template <std::size_t N>
bool starts_with_any(std::u16string_view text, const std::u16string_view (&words)[N]) {
  return std::any_of(std::begin(words), std::end(words),
                     [text](auto word) { return text.starts_with(word); });
}

// 等 ends the list of names ("王力等著", "张三等", "李四等 译") only where a role word, punctuation, a
// bracket or the end follows it: in 高等教育出版社 it is part of the name.
bool ends_names(std::u16string_view rest) {
  return rest.empty() || is_trailing_punctuation(rest.front()) ||
         opening_brackets.find(rest.front()) != std::u16string_view::npos ||
         starts_with_any(rest, role_words_3) || starts_with_any(rest, role_words_2) ||
         starts_with_any(rest, role_words_1);
}

// What a catalogue may put after a period's name: 清末, 明初, 唐代, 清朝, 明中叶.
constexpr std::u16string_view period_qualifiers[] = {u"中叶", u"末", u"初", u"代", u"朝"};

// One or more periods, each with its qualifier: 清, 清末, 清代, 元末明初, 魏晋, 南朝宋.
bool is_period_mark(std::u16string_view mark) {
  while (!mark.empty()) {
    std::size_t longest = 0;
    for (auto period : periods)
      if (period.size() > longest && mark.starts_with(period)) longest = period.size();
    if (longest == 0) return false;
    mark.remove_prefix(longest);
    for (auto qualifier : period_qualifiers)
      if (mark.starts_with(qualifier)) {
        mark.remove_prefix(qualifier.size());
        break;
      }
  }
  return true;
}

// Whether the text after a 等 ends the list of names, as ends_names says, or after its 等人 ("张三等人编",
// which a cataloguer pastes from a cover).
bool ends_names_after(std::u16string_view rest) {
  return ends_names(rest) || (rest.starts_with(u'人') && ends_names(rest.substr(1)));
}

bool is_nationality(std::u16string_view mark) {
  if (mark.empty() || !std::all_of(mark.begin(), mark.end(), is_chinese_character)) return false;
  return !is_period_mark(mark);
}

template <std::size_t N>
std::size_t role_word_length(std::u16string_view name, const std::u16string_view (&words)[N]) {
  for (auto word : words)
    if (name.ends_with(word)) return word.size();
  return 0;
}

}  // namespace

annotated_name split_annotations(std::u16string_view name) {
  std::size_t begin = 0;
  for (std::size_t next;
       (next = leading_annotation_end(name, begin, name.size())) != std::u16string_view::npos;) {
    begin = next;
    while (begin < name.size() && is_space(name[begin])) ++begin;
  }
  std::size_t end = name.size();
  for (std::size_t open; (open = trailing_annotation_start(name, begin, end)) != std::u16string_view::npos;) {
    end = open;
    while (end > begin && is_space(name[end - 1])) --end;
  }
  return {name.substr(0, begin), name.substr(begin, end - begin), name.substr(end)};
}

statement_heading heading_of_statement(std::u16string_view statement) {
  std::size_t end = first_outside_brackets(statement, 0, statement.size(), [statement](std::size_t i) {
    return responsibility_ends.find(statement[i]) != std::u16string_view::npos;
  });
  std::size_t begin = 0;
  const auto skip_spaces = [&] {
    while (begin < end && is_statement_space(statement[begin])) ++begin;
  };
  skip_spaces();
  bool foreign = false;
  for (std::size_t next;
       (next = leading_annotation_end(statement, begin, end)) != std::u16string_view::npos;) {
    if (is_nationality(statement.substr(begin + 1, next - begin - 2))) foreign = true;
    begin = next;
    skip_spaces();
  }
  end = first_outside_brackets(statement, begin, end, [statement, &end](std::size_t i) {
    return name_ends.find(statement[i]) != std::u16string_view::npos ||
           (statement[i] == u'等' && ends_names_after(statement.substr(i + 1, end - i - 1)));
  });

  // Punctuation, spaces and annotations (dates, another name) may stand after the name and after its
  // role word: "鲁迅(1881-1936)著.", "张三（1900-1980）主编".
  const auto drop_tail = [&] {
    while (true) {
      while (end > begin && is_trailing_punctuation(statement[end - 1])) --end;
      const std::size_t open = trailing_annotation_start(statement, begin, end);
      if (open == std::u16string_view::npos) return;
      end = open;
    }
  };
  drop_tail();
  const std::u16string_view name = statement.substr(begin, end - begin);
  std::size_t role = role_word_length(name, role_words_3);
  if (role == 0) role = role_word_length(name, role_words_2);
  if (role == 0) role = role_word_length(name, role_words_1);
  end -= role;
  drop_tail();

  if (foreign) {
    // A foreign author is catalogued under the last part of the name (马克·吐温 under 吐温).
    const std::u16string_view whole = statement.substr(begin, end - begin);
    const std::size_t dot = whole.find_last_of(name_dots);
    if (dot != std::u16string_view::npos && dot + 1 < whole.size()) {
      begin += dot + 1;
      skip_spaces();
    }
  }
  statement_heading result;
  result.before = std::u16string(statement.substr(0, begin));
  result.heading = std::u16string(statement.substr(begin, end - begin));
  result.after = std::u16string(statement.substr(end));
  return result;
}

}  // namespace zzh
