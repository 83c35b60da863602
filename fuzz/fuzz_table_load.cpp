// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the table loader with arbitrary bytes as "chinaword.txt" and as "temprundata.dll": loading
// must not crash, and the table must hold exactly the non-blank lines of the file, each row with a
// value in every column of its definition, text fields as they stand between the tabs. The bytes
// reach the reader in two pieces cut at a place the input chooses (also inside a character), or as
// UTF-16 text; the model reads the whole text at once. Filters and finds on values taken from the
// rows (equal, at most, both) must show exactly the rows of the model, in file order, through the
// indexes and by a plain pass alike.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/reference_table.h"
#include "data/tsv_reader.h"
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

using model = std::vector<std::vector<std::u16string>>;

// The rows of the model that meet every (column, kind, value) part, in file order.
std::vector<std::size_t> model_filter(const model& lds_model, const zzh::condition& cond,
                                      const zzh::table_definition& def) {
  std::vector<std::size_t> ll_rows;
  for (std::size_t r = 0; r < lds_model.size(); ++r) {
    bool lb_meets = true;
    for (const auto& part : cond.parts) {
      std::size_t c = 0;
      while (def.columns[c].name != part.column) ++c;
      const std::u16string& ls_cell = lds_model[r][c];
      lb_meets =
          lb_meets && (part.op == zzh::comparison::kind::equals ? ls_cell == part.value
                                                                : !zzh::text_less(part.value, ls_cell));
    }
    if (lb_meets) ll_rows.push_back(r);
  }
  return ll_rows;
}

// Filters both tables (through the indexes and by a plain pass) with cond and compares what they
// show with the model: the same rows in file order, and the same answer from find over a part of them.
void check_condition(zzh::reference_table& lds, zzh::reference_table& lds_plain, const model& lds_model,
                     const zzh::condition& cond, const zzh::condition& probe) {
  const auto& def = lds.definition();
  check(lds.setfilter(cond) && lds.filter() && lds_plain.setfilter(cond) && lds_plain.filter(),
        "filter accepted");
  const auto ll_want = model_filter(lds_model, cond, def);
  check(lds.rowcount() == static_cast<long>(ll_want.size()), "filter shows every row meeting it");
  check(lds_plain.rowcount() == lds.rowcount(), "indexed and plain filters agree");
  for (std::size_t v = 0; v < ll_want.size(); ++v)
    for (std::size_t c = 0; c < def.columns.size(); ++c)
      if (def.columns[c].kind == zzh::column_kind::text)
        check(lds.get_text(def.columns[c].name, static_cast<long>(v + 1)) == lds_model[ll_want[v]][c],
              "visible rows in file order");

  // find over visible rows 2..rowcount (and over all of them): the first row meeting probe, or 0.
  std::vector<char> lb_probe(lds_model.size(), 0);
  for (std::size_t r : model_filter(lds_model, probe, def)) lb_probe[r] = 1;
  for (long ll_start : {1L, 2L}) {
    long ll_expected = 0;
    for (std::size_t v = static_cast<std::size_t>(ll_start - 1); v < ll_want.size() && ll_expected == 0; ++v)
      if (lb_probe[ll_want[v]]) ll_expected = static_cast<long>(v + 1);
    const long ll_end = lds.rowcount();
    check(lds.find(probe, ll_start, ll_end) == ll_expected, "find gives the first visible row meeting it");
    check(lds_plain.find(probe, ll_start, ll_end) == ll_expected, "plain find agrees");
  }
}

void load(const zzh::table_definition& def, std::string_view as_bytes, bool lb_pieces) {
  zzh::reference_table lds(def);
  long ll_loaded = 0;
  if (lb_pieces) {
    const std::size_t li_cut = as_bytes.empty() ? 0 : static_cast<unsigned char>(as_bytes[0]) % (as_bytes.size() + 1);
    auto lo_rows = std::make_shared<zzh::table_rows>(def);
    zzh::tsv_reader lo_reader(*lo_rows);
    lo_reader.read_utf8(as_bytes.substr(0, li_cut));
    lo_reader.read_utf8(as_bytes.substr(li_cut));
    lo_reader.finish();
    lo_rows->build_indexes();
    lds = zzh::reference_table(std::shared_ptr<const zzh::table_rows>(std::move(lo_rows)));
    ll_loaded = lds.total_rows();
  } else {
    ll_loaded = lds.import_text(zzh::utf8_to_u16(as_bytes));
  }
  const model lds_model = model_rows(zzh::utf8_to_u16(as_bytes), def.columns.size());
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

  zzh::reference_table lds_plain(def);
  lds_plain.use_indexes(false);
  lds_plain.import_text(zzh::utf8_to_u16(as_bytes));
  // Conditions on the values of one row (which one depends on the input's length), on every text
  // column: equal, at most, at most a proper beginning, and the conjunction of two columns.
  std::vector<std::size_t> ll_text_columns;
  for (std::size_t c = 0; c < def.columns.size(); ++c)
    if (def.columns[c].kind == zzh::column_kind::text) ll_text_columns.push_back(c);
  {
    const std::size_t r = as_bytes.size() % lds_model.size();
    const auto& lrow = lds_model[r];
    const auto& lother = lds_model[lds_model.size() - 1 - r];
    for (std::size_t t = 0; t < ll_text_columns.size(); ++t) {
      const std::size_t c = ll_text_columns[t];
      const std::size_t n = ll_text_columns[(t + 1) % ll_text_columns.size()];
      const std::string& ls_column = def.columns[c].name;
      const std::string& ls_next = def.columns[n].name;
      const zzh::condition lo_probe = zzh::equals(ls_next, lother[n]);
      check_condition(lds, lds_plain, lds_model, zzh::equals(ls_column, lrow[c]), lo_probe);
      check_condition(lds, lds_plain, lds_model, zzh::at_most(ls_column, lrow[c]), lo_probe);
      if (!lrow[c].empty())
        check_condition(lds, lds_plain, lds_model,
                        zzh::at_most(ls_column, lrow[c].substr(0, lrow[c].size() - 1)), lo_probe);
      check_condition(lds, lds_plain, lds_model,
                      zzh::both(zzh::equals(ls_column, lrow[c]), zzh::equals(ls_next, lrow[n])),
                      zzh::equals(ls_column, lother[c]));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view ls_bytes(reinterpret_cast<const char*>(data), size);
  load(zzh::d_chinaword(), ls_bytes, true);
  load(zzh::dw_zzhmb_sele(), ls_bytes, false);
  return 0;
}
