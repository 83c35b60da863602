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

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

// The file's rows as the format describes them: one per non-blank line (a CR before the LF belongs
// to the line end), fields between tabs, missing trailing fields empty.
std::vector<std::vector<std::u16string>> model_rows(std::u16string_view text, std::size_t columns) {
  std::vector<std::vector<std::u16string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::vector<std::u16string> fields;
    std::size_t field = 0;
    for (;;) {
      const std::size_t tab = line.find(u'\t', field);
      fields.emplace_back(line.substr(field, tab == std::u16string_view::npos ? tab : tab - field));
      if (tab == std::u16string_view::npos) break;
      field = tab + 1;
    }
    fields.resize(columns);
    rows.push_back(std::move(fields));
  }
  return rows;
}

using model_table = std::vector<std::vector<std::u16string>>;

// The rows of the model that meet every (column, kind, value) part, in file order.
std::vector<std::size_t> model_filter(const model_table& model, const zzh::condition& cond) {
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < model.size(); ++r) {
    bool meets = true;
    for (const auto& part : cond.parts) {
      const std::u16string& cell = model[r][static_cast<std::size_t>(part.column)];
      meets = meets && (part.op == zzh::comparison::kind::equals ? cell == part.value
                                                                 : !zzh::text_less(part.value, cell));
    }
    if (meets) rows.push_back(r);
  }
  return rows;
}

// Filters both tables (through the indexes and by a plain pass) with cond and compares what they
// show with the model: the same rows in file order, and the same answer from find over a part of them.
void check_condition(zzh::reference_table& table, zzh::reference_table& plain, const model_table& model,
                     const zzh::condition& cond, const zzh::condition& probe) {
  const auto& def = table.definition();
  check(table.set_condition(cond) && table.select() && plain.set_condition(cond) && plain.select(),
        "filter accepted");
  const auto want = model_filter(model, cond);
  check(table.row_count() == static_cast<long>(want.size()), "filter shows every row meeting it");
  check(plain.row_count() == table.row_count(), "indexed and plain filters agree");
  for (std::size_t v = 0; v < want.size(); ++v)
    for (std::size_t c = 0; c < def.columns.size(); ++c)
      if (def.columns[c].kind == zzh::column_kind::text)
        check(table.get_text(def.columns[c].name, static_cast<long>(v + 1)) == model[want[v]][c],
              "visible rows in file order");

  // find over visible rows 2..row_count (and over all of them): the first row meeting probe, or 0.
  std::vector<char> meets_probe(model.size(), 0);
  for (std::size_t r : model_filter(model, probe)) meets_probe[r] = 1;
  for (long start : {1L, 2L}) {
    long expected = 0;
    for (std::size_t v = static_cast<std::size_t>(start - 1); v < want.size() && expected == 0; ++v)
      if (meets_probe[want[v]]) expected = static_cast<long>(v + 1);
    const long end = table.row_count();
    check(table.find_row(probe, start, end) == expected, "find gives the first visible row meeting it");
    check(plain.find_row(probe, start, end) == expected, "plain find agrees");
  }
}

void load(const zzh::table_definition& def, std::string_view bytes, bool pieces) {
  zzh::reference_table table(def);
  long loaded = 0;
  if (pieces) {
    const std::size_t cut = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
    auto rows = std::make_shared<zzh::table_rows>(def);
    zzh::tsv_reader reader(*rows);
    reader.read_utf8(bytes.substr(0, cut));
    reader.read_utf8(bytes.substr(cut));
    reader.finish();
    rows->build_indexes();
    table = zzh::reference_table(std::shared_ptr<const zzh::table_rows>(std::move(rows)));
    loaded = table.total_rows();
  } else {
    loaded = table.load_text(zzh::utf8_to_u16(bytes));
  }
  const model_table model = model_rows(zzh::utf8_to_u16(bytes), def.columns.size());
  check(loaded == static_cast<long>(model.size()), "one row per non-blank line");
  check(table.row_count() == loaded, "all rows visible after loading");
  for (long r = 1; r <= loaded; ++r) {
    for (std::size_t c = 0; c < def.columns.size(); ++c) {
      const auto& column = def.columns[c];
      const auto text = table.get_text(column.name, r);
      const auto number = table.get_number(column.name, r);
      check(text.has_value() && number.has_value(), "every row has every column");
      if (column.kind == zzh::column_kind::text)
        check(*text == model[static_cast<std::size_t>(r - 1)][c], "text field as it stands");
      else
        check(*text == zzh::utf8_to_u16(std::to_string(*number)), "number reads back as its text");
    }
  }
  check(!table.get_text(def.columns[0].name, loaded + 1).has_value(), "no row past the end");
  if (loaded == 0) return;

  zzh::reference_table plain(def);
  plain.use_indexes(false);
  plain.load_text(zzh::utf8_to_u16(bytes));
  // Conditions on the values of one row (which one depends on the input's length), on every text
  // column: equal, at most, at most a proper beginning, and the conjunction of two columns.
  std::vector<std::size_t> text_columns;
  for (std::size_t c = 0; c < def.columns.size(); ++c)
    if (def.columns[c].kind == zzh::column_kind::text) text_columns.push_back(c);
  {
    const std::size_t r = bytes.size() % model.size();
    const auto& row = model[r];
    const auto& other_row = model[model.size() - 1 - r];
    for (std::size_t t = 0; t < text_columns.size(); ++t) {
      const std::size_t c = text_columns[t];
      const std::size_t n = text_columns[(t + 1) % text_columns.size()];
      const int column = static_cast<int>(c);
      const int next = static_cast<int>(n);
      const zzh::condition probe = zzh::equals(next, other_row[n]);
      check_condition(table, plain, model, zzh::equals(column, row[c]), probe);
      check_condition(table, plain, model, zzh::at_most(column, row[c]), probe);
      if (!row[c].empty())
        check_condition(table, plain, model, zzh::at_most(column, row[c].substr(0, row[c].size() - 1)),
                        probe);
      check_condition(table, plain, model, zzh::both(zzh::equals(column, row[c]), zzh::equals(next, row[n])),
                      zzh::equals(column, other_row[c]));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  load(zzh::pronunciation_dictionary_definition(), bytes, true);
  load(zzh::author_table_definition(), bytes, false);
  return 0;
}
