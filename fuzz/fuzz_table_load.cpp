// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the table loader with arbitrary bytes as "chinaword.txt" and as "temprundata.dll": loading
// must not crash, and the table must hold exactly the non-blank lines of the file, each row with a
// value in every column of its definition, text fields as they stand between the tabs. A filter on
// the first row's first field must show exactly the rows that hold it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/reference_table.h"
#include "util/text_utils.h"

namespace {

void check(bool lb_holds, const char* what) {
  if (!lb_holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// The file's rows as the format describes them: one per non-blank line (a CR before the LF belongs
// to the line end), fields between tabs, missing trailing fields empty.
std::vector<std::vector<std::u16string>> model_rows(std::u16string_view ls_text, std::size_t li_columns) {
  std::vector<std::vector<std::u16string>> lds_rows;
  std::size_t li_start = 0;
  while (li_start < ls_text.size()) {
    std::size_t li_end = ls_text.find(u'\n', li_start);
    if (li_end == std::u16string_view::npos) li_end = ls_text.size();
    std::u16string_view ls_line = ls_text.substr(li_start, li_end - li_start);
    li_start = li_end + 1;
    if (!ls_line.empty() && ls_line.back() == u'\r') ls_line.remove_suffix(1);
    if (ls_line.empty()) continue;
    std::vector<std::u16string> ls_fields;
    std::size_t li_field = 0;
    for (;;) {
      const std::size_t li_tab = ls_line.find(u'\t', li_field);
      ls_fields.emplace_back(
          ls_line.substr(li_field, li_tab == std::u16string_view::npos ? li_tab : li_tab - li_field));
      if (li_tab == std::u16string_view::npos) break;
      li_field = li_tab + 1;
    }
    ls_fields.resize(li_columns);
    lds_rows.push_back(std::move(ls_fields));
  }
  return lds_rows;
}

void load(const zzh::table_definition& def, std::string_view as_bytes, bool lb_stream) {
  zzh::reference_table lds(def);
  long ll_loaded = 0;
  if (lb_stream) {
    std::istringstream lo_in{std::string(as_bytes)};
    ll_loaded = lds.importfile(lo_in);
  } else {
    ll_loaded = lds.import_text(zzh::utf8_to_u16(as_bytes));
  }
  const auto lds_model = model_rows(zzh::utf8_to_u16(as_bytes), def.columns.size());
  check(ll_loaded == static_cast<long>(lds_model.size()), "one row per non-blank line");
  check(lds.rowcount() == ll_loaded, "all rows visible after loading");
  for (long r = 1; r <= ll_loaded; ++r) {
    for (std::size_t c = 0; c < def.columns.size(); ++c) {
      const auto& lcol = def.columns[c];
      const auto lo_text = lds.get_text(lcol.name, r);
      const auto lo_number = lds.get_number(lcol.name, r);
      check(lo_text.has_value() && lo_number.has_value(), "every row has every column");
      if (lcol.kind == zzh::column_kind::text)
        check(*lo_text == lds_model[static_cast<std::size_t>(r - 1)][c], "text field as it stands");
      else
        check(*lo_text == zzh::utf8_to_u16(std::to_string(*lo_number)), "number reads back as its text");
    }
  }
  check(!lds.get_text(def.columns[0].name, ll_loaded + 1).has_value(), "no row past the end");
  if (ll_loaded == 0) return;

  const std::string& ls_first = def.columns[0].name;
  const std::u16string ls_key = lds_model[0][0];
  long ll_expected = 0;
  for (const auto& lrow : lds_model) ll_expected += lrow[0] == ls_key;
  check(lds.setfilter(zzh::equals(ls_first, ls_key)) && lds.filter(), "filter accepted");
  check(lds.rowcount() == ll_expected, "filter shows every row holding the value");
  for (long r = 1; r <= lds.rowcount(); ++r) check(*lds.get_text(ls_first, r) == ls_key, "only those rows");
  check(lds.find(zzh::equals(ls_first, ls_key), 1, lds.rowcount()) == 1, "find gives the first visible row");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view ls_bytes(reinterpret_cast<const char*>(data), size);
  load(zzh::d_chinaword(), ls_bytes, true);
  load(zzh::dw_zzhmb_sele(), ls_bytes, false);
  return 0;
}
