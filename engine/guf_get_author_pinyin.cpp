// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "engine/guf_get_author_pinyin.h"

#include "util/text_utils.h"

namespace zzh {

namespace {

// Characters whose reading as a name is fixed, whatever the dictionary lists first. 弹 alone looks
// at its neighbour: 弹琴 is tan2. (Other neighbour pairs, 西藏 zang4 or 重庆 chong2, would need the
// preceding character or a reading other than the name's, and the rules never select them.)
std::u16string fixed_reading(std::u16string_view ls_word) {
  switch (ls_word.front()) {
    case u'奇':
      return u"qi2";
    case u'宿':
      return u"su4";
    case u'弹':
      return ls_word.size() > 1 && ls_word[1] == u'琴' ? u"tan2" : u"dan4";
    case u'重':
      return u"zhong4";
    case u'藏':
      return u"cang2";
    case u'秘':
      return u"mi4";
    default:
      return {};
  }
}

}  // namespace

std::u16string guf_get_author_pinyin(const std::u16string& as_word, bool /*lb_dyz_default*/,
                                     const reference_table& lds_word) {
  const std::u16string ls_word = trim_spaces(as_word);
  if (ls_word.empty()) return {};
  const long ll_rows = lds_word.rowcount();
  if (ll_rows < 1) return {};
  const std::u16string ls_fixed = fixed_reading(ls_word);
  if (!ls_fixed.empty()) return to_lower(ls_fixed);
  const long ll_found = lds_word.find(equals("c_word", ls_word.substr(0, 1)), 1, ll_rows);
  if (ll_found <= 0) return {};
  return to_lower(
      lds_word.text_at(lds_word.column_index("c_spell"), ll_found).value_or(std::u16string_view()));
}

std::u16string guf_get_author_pinyin(const std::u16string& as_word, const reference_table& lds_word) {
  return guf_get_author_pinyin(as_word, true, lds_word);
}

}  // namespace zzh
