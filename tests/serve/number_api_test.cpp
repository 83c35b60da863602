// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The answer of one name, apart from HTTP: written straight into the answer text, it must be the very
// bytes the JSON library writes for the same document (the answers' bytes from before), for names
// that need escaping as much as for plain ones.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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
