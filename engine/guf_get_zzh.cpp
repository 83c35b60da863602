// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/guf_get_zzh.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

#include "engine/guf_get_authornumber.h"
#include "util/text_utils.h"

namespace zzh {

namespace {

constexpr char16_t lf = u'\n';

// Role words dropped from the end of a name; the two-character ones are tried first.
constexpr std::array<std::u16string_view, 7> role_words_2{u"编写", u"编著", u"编辑", u"选编",
                                                          u"主编", u"原著", u"合著"};
constexpr std::array<std::u16string_view, 3> role_words_1{u"编", u"著", u"译"};

constexpr std::u16string_view chinese_numerals = u"零一二三四五六七八九";

// Opening brackets of the annotations that catalogue records put before a name ((清), [英], 〔美〕),
// each with its closing bracket at the same position.
constexpr std::u16string_view annotation_open = u"（([［〔【";
constexpr std::u16string_view annotation_close = u"）)]］〕】";

template <std::size_t N>
bool ends_with_any(const std::u16string& ls_name, const std::array<std::u16string_view, N>& words) {
  for (auto word : words)
    if (std::u16string_view(ls_name).ends_with(word)) return true;
  return false;
}

// The name without its leading annotations: a dynasty or nationality mark such as （清） or [英] is
// not part of the name, and taking 清 as the surname gives a wrong number. An annotation runs from a
// leading opening bracket to the first closing bracket of the same kind, with the spaces after it; an
// opening bracket that never closes, or a bracket later in the name, stays.
std::u16string drop_annotations(std::u16string ls_name) {
  std::size_t ll_start = 0;
  while (ll_start < ls_name.size()) {
    const std::size_t ll_kind = annotation_open.find(ls_name[ll_start]);
    if (ll_kind == std::u16string_view::npos) break;
    const std::size_t ll_close = ls_name.find(annotation_close[ll_kind], ll_start + 1);
    if (ll_close == std::u16string::npos) break;
    ll_start = ll_close + 1;
    while (ll_start < ls_name.size() && ls_name[ll_start] == u' ') ++ll_start;
  }
  if (ll_start > 0) ls_name.erase(0, ll_start);
  return ls_name;
}

}  // namespace

std::u16string prepare_author_name(const std::u16string& ls_zzm, bool lb_zzm) {
  std::u16string ls_name = drop_annotations(trim_spaces(ls_zzm));

  // A name of three characters or fewer keeps its last characters even when they read as a role word
  // (鲁迅著 stays); each of the two drops happens at most once.
  if (lb_zzm) {
    if (ls_name.size() > 3 && ends_with_any(ls_name, role_words_2)) ls_name.resize(ls_name.size() - 2);
    if (ls_name.size() > 3 && ends_with_any(ls_name, role_words_1)) ls_name.resize(ls_name.size() - 1);
  }

  // A name without digits (most names) is left as the twenty replacements would leave it.
  const bool lb_digits = std::any_of(ls_name.begin(), ls_name.end(), [](char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'０' && c <= u'９');
  });
  for (std::size_t d = 0; lb_digits && d < 10; ++d)
    ls_name = uf_replace(std::move(ls_name), std::u16string(1, static_cast<char16_t>(u'0' + d)),
                         std::u16string(1, chinese_numerals[d]));
  for (std::size_t d = 0; lb_digits && d < 10; ++d)
    ls_name = uf_replace(std::move(ls_name), std::u16string(1, static_cast<char16_t>(u'０' + d)),
                         std::u16string(1, chinese_numerals[d]));

  // Organisation names, each test made on the name as the previous rule left it.
  if (ls_name.starts_with(u"中国共产党"))
    ls_name = uf_replace_str(std::move(ls_name), u"中国共产党", u"中共");
  if (ls_name.starts_with(u"中国人民解放军"))
    ls_name = uf_replace_str(std::move(ls_name), u"中国人民解放军", u"解放军");
  if (ls_name.starts_with(u"中华人民共和国") && ls_name != u"中华人民共和国")
    ls_name = uf_replace_str(std::move(ls_name), u"中华人民共和国", u"");

  // Removing every occurrence of each non-Chinese code unit in turn leaves exactly the Chinese
  // characters in their order; one pass gives that result.
  std::u16string ls_prepared;
  ls_prepared.reserve(ls_name.size());
  for (char16_t c : ls_name)
    if (is_chinese_character(c)) ls_prepared.push_back(c);
  return ls_prepared;
}

std::u16string guf_get_zzh(const std::u16string& ls_zzm, bool lb_zzm, std::u16string& ls_msg,
                           reference_table& lds_zzhmk, const reference_table& lds_pyk,
                           const pinyin_chooser& chooser) {
  const std::u16string ls_name = prepare_author_name(ls_zzm, lb_zzm);
  ls_msg.clear();
  ls_msg.append(preparation_line_start);
  ls_msg.append(ls_name);
  ls_msg.append(u"”！\n");

  // The longest leading run that the table knows as a surname wins: the whole name first, then
  // first parts one character shorter at each attempt.
  std::u16string ls_text;
  std::u16string ls_result;
  for (std::size_t k = ls_name.size(); k >= 1; --k) {
    const std::u16string ls_zzx = ls_name.substr(0, k);
    const std::u16string ls_given = ls_name.substr(k);
    ls_result = guf_get_authornumber(ls_zzx, ls_given, true, ls_text, lds_zzhmk, lds_pyk, chooser);
    const std::u16string_view ls_outcome = ls_result.empty() ? u"，结果没有命中！" : u"，结果命中！";
    if (k == ls_name.size()) {
      for (const std::u16string_view piece : {std::u16string_view(u"直接对“"), std::u16string_view(ls_name),
                                              std::u16string_view(u"”进行检索"), ls_outcome})
        ls_msg.append(piece);
    } else {
      for (const std::u16string_view piece :
           {std::u16string_view(u"把“"), std::u16string_view(ls_name), std::u16string_view(u"”分为“"),
            std::u16string_view(ls_zzx), std::u16string_view(u"”和“"), std::u16string_view(ls_given),
            std::u16string_view(u"”两部分进行检索"), ls_outcome})
        ls_msg.append(piece);
    }
    ls_msg.push_back(lf);
    if (!ls_result.empty()) break;
  }
  ls_msg += ls_text;
  return ls_result;
}

}  // namespace zzh
