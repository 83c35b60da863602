// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Fuzzes the engine with arbitrary UTF-16 names against the shipped tables (the plain table that the
// build packs into wincon.dll, and refdata/chinaword.txt, loaded once). The result must be empty or
// an author number (letter, three or more digits, maybe ".91"; or "000" for a rare surname without
// a reading), the process text must start with the preparation line (after the line naming a dropped
// annotation, if any) and end every line with a line feed, and asking again must give the same
// answer, whatever selection the previous request left on the author number table.
//
// Input: byte 0 selects the mode (bit 0: names drawn from an alphabet of table characters, digits,
// role words and odd code units, else raw code units; bit 2: ask twice, which
// doubles the cost of a run and so is left to half of the inputs), the last byte answers
// the pronunciation chooser (0: no choice), the bytes between are the name, two per code unit.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "data/reference_table.h"
#include "data/table_definition.h"
#include "engine/number_author_name.h"
#include "util/text_utils.h"

namespace {

void check(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
  }
}

struct tables {
  zzh::reference_table author_table{zzh::author_table_definition()};
  zzh::reference_table dictionary{zzh::pronunciation_dictionary_definition()};
  std::u16string alphabet;
};

tables& shipped() {
  static tables shipped_tables = [] {
    tables loaded;
    if (loaded.author_table.load_rows(zzh::path_from_utf8(ZZH_SHIPPED_PLAIN)) < 1 ||
        loaded.dictionary.load_rows(zzh::path_from_utf8(ZZH_REFDATA "/chinaword.txt")) < 1) {
      std::fprintf(stderr, "cannot load the shipped tables %s and %s\n", ZZH_SHIPPED_PLAIN,
                   ZZH_REFDATA "/chinaword.txt");
      std::abort();
    }
    // Digits, spaces, role words, organisation names, the edges of the Chinese range, separators,
    // brackets of annotations and surrogates, then every character of the surnames.
    loaded.alphabet =
        u"0123456789０１２９ ·〇\t\r\n\u001D\u001E\uFFFD\u4DFF\u4E00\u9FA5\u9FA6"
        u"编写著辑选主原合译中国共产党人民解放军华和三明修国()（）[]〔〕【】";
    for (char16_t c : {0xD800, 0xDBFF, 0xDC00, 0xDFFF}) loaded.alphabet.push_back(c);  // lone surrogates
    for (long r = 1; r <= loaded.author_table.row_count(); ++r)
      loaded.alphabet += loaded.author_table.text_at(zzh::author_column::word, r).value();
    std::sort(loaded.alphabet.begin(), loaded.alphabet.end());
    loaded.alphabet.erase(std::unique(loaded.alphabet.begin(), loaded.alphabet.end()), loaded.alphabet.end());
    return loaded;
  }();
  return shipped_tables;
}

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// ^[A-Z]?[0-9]{3,}(\.91)?$
bool is_author_number(std::u16string_view number) {
  if (number.ends_with(u".91")) number.remove_suffix(3);
  if (!number.empty() && number.front() >= u'A' && number.front() <= u'Z') number.remove_prefix(1);
  return number.size() >= 3 && std::all_of(number.begin(), number.end(), is_digit);
}

// Answers with the k-th listed reading (k from 1), checking the question's form on the way.
std::u16string choose(const zzh::reading_question& question, std::uint8_t answer) {
  check(question.readings.size() >= 2, "at least two readings");
  check(!question.surname.empty(), "a surname");
  check(question.usual_reading_index < question.readings.size(), "the usual reading is listed");
  if (answer == 0) return {};
  return question.readings[(answer - 1u) % question.readings.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  tables& loaded = shipped();
  const bool alphabet = (data[0] & 1) != 0;
  const bool twice = (data[0] & 4) != 0;
  const std::uint8_t answer = data[size - 1];
  std::u16string name;
  for (std::size_t i = 1; i + 2 < size; i += 2) {
    const auto unit = static_cast<std::uint16_t>(data[i] | (data[i + 1] << 8));
    name.push_back(alphabet ? loaded.alphabet[unit % loaded.alphabet.size()] : static_cast<char16_t>(unit));
  }

  const zzh::question_chooser chooser = [answer](const zzh::reading_question& question) {
    return choose(question, answer);
  };
  std::u16string process = u"left from before";
  const std::u16string number =
      zzh::number_author_name(name, process, loaded.author_table, loaded.dictionary, chooser);

  check(number.empty() || is_author_number(number), "result is empty or an author number");
  const std::u16string first_line =
      std::u16string(zzh::preparation_line_start) + zzh::prepare_author_name(name) + u"”！\n";
  // A dropped bracketed annotation is said on a line of its own before the preparation line.
  std::u16string_view after_annotation = process;
  if (after_annotation.starts_with(u"去除名称"))
    after_annotation.remove_prefix(std::min(after_annotation.size(), after_annotation.find(u'\n') + 1));
  check(after_annotation.starts_with(first_line), "process starts with the preparation line");
  check(process.back() == u'\n', "every process line ends with a line feed");
  check(process.find(u'\u001D') == std::u16string::npos, "no line ends with U+001D");

  if (!twice) return 0;
  std::u16string again;
  check(zzh::number_author_name(name, again, loaded.author_table, loaded.dictionary, chooser) == number,
        "the same name gives the same number");
  check(again == process, "the same name gives the same process");
  return 0;
}
