// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The answer of one name, apart from HTTP: written straight into the answer text, it must be the very
// bytes the JSON library writes for the same document (the answers' bytes from before), for names
// that need escaping as much as for plain ones.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "data/table_definition.h"
#include "engine/table_loading.h"
#include "serve/served_tables.h"
#include "tests/serve/serve_fixture.h"

namespace {

using namespace std::string_literals;

TEST(number_api, an_answer_is_the_json_library_document_byte_for_byte) {
  const zzh::test::served_folder folder;
  auto loaded = zzh::load_tables(folder.files(), nullptr);
  ASSERT_TRUE(loaded.usable());
  zzh::session session(loaded.tables);
  const zzh::serve::name_request cases[] = {
      {"张三", ""},
      {"曾国", ""},       // polyphonic: readings listed
      {"曾国", "zeng1"},  // a reading chosen
      {"", ""},
      {"abc", ""},  // no number
      {"say \"张\" \\三", ""},
      {"张\b\t\n\f\r三"s, ""},
      {"\0张\x01\x1f\x7f三"s, ""},
      {"𠀀𪚥张😀", ""},  // supplementary planes
      {"张\u2028三\ufeff", ""},
  };
  for (const auto& c : cases) {
    std::string answer = "[";  // appended to what is there
    zzh::serve::api_error error;
    ASSERT_TRUE(zzh::serve::answer_name(session, c, answer, error)) << c.name << ": " << error.message;
    const auto document = nlohmann::ordered_json::parse(answer.substr(1));
    EXPECT_EQ(answer, "[" + document.dump()) << c.name;
    EXPECT_EQ(document["name"], c.name);
    const auto keys = {"name", "number", "process", "reading", "readings", "reason"};
    ASSERT_EQ(document.size(), keys.size()) << c.name;
    auto key = keys.begin();
    for (const auto& [name, value] : document.items()) EXPECT_EQ(name, *key++) << c.name;
    // Every empty number says why, and only an empty one.
    EXPECT_EQ(document["reason"].get<std::string>().empty(), !document["number"].get<std::string>().empty())
        << c.name;
  }
  std::string answer;
  zzh::serve::api_error error;
  ASSERT_TRUE(zzh::serve::answer_name(session, {"曾国", ""}, answer, error));
  EXPECT_EQ(nlohmann::json::parse(answer)["reading"], "ceng2");  // no usual readings: the first
  answer.clear();
  ASSERT_TRUE(zzh::serve::answer_name(session, {"abc", ""}, answer, error));
  EXPECT_EQ(nlohmann::json::parse(answer)["reason"],
            "“abc” has no Chinese character (U+4E00..U+9FA5) left after preparation");
}

// Without a reading the answer is made with the surname's usual reading, and says which.
TEST(number_api, without_a_reading_the_usual_one_is_taken_and_named) {
  const zzh::test::served_folder folder;
  {
    std::ofstream usual(folder.path() / "usual_readings.txt");
    usual << "曾=zeng1\n";
  }
  auto loaded = zzh::load_tables(folder.files(), nullptr);
  ASSERT_TRUE(loaded.usable());
  zzh::session session(loaded.tables);
  std::string taken, chosen;
  zzh::serve::api_error error;
  ASSERT_TRUE(zzh::serve::answer_name(session, {"曾国", ""}, taken, error));
  ASSERT_TRUE(zzh::serve::answer_name(session, {"曾国", "zeng1"}, chosen, error));
  const auto by_default = nlohmann::json::parse(taken), asked = nlohmann::json::parse(chosen);
  EXPECT_EQ(by_default["reading"], "zeng1");
  EXPECT_EQ(by_default["number"], asked["number"]);
  EXPECT_NE(by_default["process"].get<std::string>().find("并选择默认读音"), std::string::npos);
}

}  // namespace

// A usual readings file that cannot be used is said in the load's messages, which the service
// prints at start, and the service still serves, with the first readings.
TEST(number_api, a_faulty_usual_readings_file_is_said_at_start) {
  const zzh::test::served_folder folder;
  const auto usual = folder.path() / "usual_readings.txt";
  std::ofstream(usual) << "曾 zeng1\n";
  zzh::serve::served_tables tables(folder.files());
  const auto outcome = tables.reload();
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.messages,
            "usual readings not used: " + usual.string() +
                ":1: expected surname=reading, got \"曾 zeng1\"; polyphonic surnames take their "
                "first reading\n");
}

namespace {

// The bound reckoned before numbering holds for every surname of the shipped table with given names
// of each length, read as asked and under each of its readings, and for names of every shape; and for
// ordinary names it stays near their answers, so that a full batch of them is not refused.
TEST(number_api, the_answer_bound_holds_and_stays_near_the_answers) {
  auto loaded = zzh::load_tables(zzh::data_files::in(ZZH_TEST_SHIPPED_DATA), nullptr);
  ASSERT_TRUE(loaded.usable());
  zzh::session session(loaded.tables);
  const zzh::reference_table& table = loaded.tables->author_table();
  std::set<std::pair<std::string, std::string>> surnames;  // each word with each of its readings
  for (long r = 1; r <= table.row_count(); ++r)
    surnames.emplace(zzh::u16_to_utf8(table.text_at(zzh::author_column::word, r).value_or(u"")),
                     zzh::u16_to_utf8(table.text_at(zzh::author_column::reading, r).value_or(u"")));
  std::size_t answers = 0, bounds = 0;
  const auto check = [&](const zzh::serve::name_request& request, bool ordinary) {
    std::string answer;
    zzh::serve::api_error error;
    if (!zzh::serve::answer_name(session, request, answer, error)) return;
    const std::size_t bound = zzh::serve::answer_bound(*loaded.tables, request.name);
    EXPECT_LE(answer.size(), bound) << request.name << " " << request.reading;
    if (ordinary) {
      answers += answer.size();
      bounds += bound;
    }
  };
  for (const auto& [word, reading] : surnames)
    for (const char* given : {"", "明", "国华", "小明明"}) {
      check({word + given, ""}, true);
      check({word + given, reading}, false);
    }
  std::string long_name, digits;
  for (int i = 0; i < 1000; ++i) long_name += "张";
  for (int i = 0; i < 300; ++i) digits += "欧阳" + std::to_string(i % 10);
  for (const std::string& name : std::vector<std::string>{
           long_name, long_name.substr(0, 999 * 3) + "3", digits, "（清）王 国 维（1877-1927）编著",
           "[英]狄更斯", "say \"张\" \\三\x01\x1f", "𠀀𪚥张😀", "仉", "乂三", "张3", "中华人民共和国教育部",
           "中国共产党中央委员会", "马馬马馬马馬", "王王王王王王王王王王王王王王王王王王王王", "abc", ""})
    check({name, ""}, false);
  EXPECT_LT(bounds, 2 * answers) << "answers " << answers << ", bounds " << bounds;
}

}  // namespace
