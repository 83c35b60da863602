// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the catalogue's side of zzh table learn: each line of the input is one record, "name TAB
// number". Every number the reader takes must read back the same from its engine form, and
// whatever the records say, the learned table must pass the table checker (rows in reading order,
// segments ascending from A, numbers that rise and leave room for their sub-numbers).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/reference_table.h"
#include "data/table_definition.h"
#include "engine/check_author_table.h"
#include "engine/number_for_split.h"
#include "engine/catalogue_number.h"
#include "engine/learn_author_table.h"
#include "util/text_utils.h"

namespace {

struct tables {
  zzh::reference_table open{zzh::author_table_definition()};
  zzh::reference_table dictionary{zzh::pronunciation_dictionary_definition()};
};

// A small open table: neighbouring entries of one letter, several segments, a polyphonic entry and
// a compound one, so that learned numbers can collide with the entries around them.
const tables& open_tables() {
  static const tables made = [] {
    tables t;
    struct row {
      const char16_t *word, *reading, *segment;
      int main_number, table;
    };
    const row rows[] = {
        {u"白", u"bai2", u"A", 10, 0},       {u"曾", u"ceng2", u"A", 20, 2},     {u"翟", u"di2", u"A", 30, 0},
        {u"欧阳", u"ou1yang2", u"A", 40, 3}, {u"曾", u"zeng1", u"A", 50, 5},     {u"曾", u"zeng1", u"L", 60, 10},
        {u"翟", u"zhai2", u"A", 80, 0},      {u"张", u"zhang1", u"A", 90, 10},   {u"张", u"zhang1", u"H", 100, 3},
        {u"張", u"zhang1", u"A", 90, 10},    {u"張", u"zhang1", u"H", 100, 3},   {u"章", u"zhang1", u"A", 110, 0},
    };
    std::u16string plain;
    for (const auto& r : rows)
      plain += std::u16string(r.word) + u'\t' + r.reading + u'\t' + r.segment + u'\t' +
               zzh::utf8_to_u16(std::to_string(zzh::encode_main_number(r.main_number, r.table, r.reading))) +
               u'\t' + zzh::utf8_to_u16(std::to_string(r.table)) + u'\n';
    t.open.load_text(plain);
    t.dictionary.load_utf8(
        "1\t张\tzhang1\n2\t三\tsan1\n3\t翟\tzhai2\n4\t曾\tzeng1\n5\t明\tming2\n6\t欧\tou1\n7\t阳\tyang2\n"
        "8\t修\txiu1\n9\t国\tguo2\n10\t安\tan1\n11\t伟\twei3\n12\t白\tbai2\n13\t章\tzhang1\n14\t丽\tli4\n");
    return t;
  }();
  return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<zzh::catalogue_record> records;
  std::size_t start = 0;
  while (start <= text.size() && records.size() < 200) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    zzh::catalogue_record record;
    record.position = records.size() + 1;
    record.name = std::string(line.substr(0, tab));
    record.number = tab == std::string_view::npos ? std::string() : std::string(line.substr(tab + 1));
    if (const auto number = zzh::parse_catalogue_number(record.number)) {
      const auto again = zzh::parse_catalogue_number(zzh::u16_to_utf8(number->text()));
      if (!again || again->text() != number->text()) std::abort();
    }
    records.push_back(std::move(record));
    start = end + 1;
  }
  const tables& t = open_tables();
  zzh::learning_options options;
  options.holdout_percent = size % 3 == 0 ? 0 : 20;
  zzh::learning_result result = zzh::learn_author_table(records, t.open, t.dictionary, options);
  std::ostringstream problems;
  const zzh::checked_author_table checked = zzh::check_author_table(result.table, "learned", problems);
  if (checked.problems != 0) std::abort();
  return 0;
}
