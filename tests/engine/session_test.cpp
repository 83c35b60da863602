// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// The session API as every front end uses it: loading from files and from bytes gives the same
// messages and the same answers; sessions on several threads over one load answer as one thread
// does; loading from files writes no file; the display form of the process text.

#include "engine/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "data/decode_container.h"
#include "data/file_io.h"
#include "engine/table_loading.h"
#include "engine/texts.h"
#include "tests/support/session_fixture.h"
#include "tests/support/temp_dir.h"
#include "util/text_utils.h"

namespace {

using zzh::u16;

// Ordinary, compound, polyphonic (翟, 曾), rare and digit names, and names that give no number.
const char* const names[] = {"张三",   "张明",   "欧阳修", "翟志刚", "曾国",     "曾",  "仉三",
                             "张2008", "鲁迅著", "abc",    "",       "  张三  ", "三张"};

struct answer {
  std::u16string number, process, prepared, surname, reading;
  std::vector<std::u16string> readings;
  zzh::number_result::choice choice;
  bool statement;
  std::u16string heading, removed_latin, removed_outside;
  bool operator==(const answer&) const = default;
};

answer answer_of(const zzh::number_result& r) {
  const zzh::prepared_name& p = r.preparation;
  return {r.number,         r.process,   p.prepared,
          r.surname,        r.reading,   r.readings,
          r.reading_choice, p.form == zzh::name_form::statement,
          p.heading,        p.removed.latin, p.removed.outside};
}

// The answers of one session for every name, choosing the second reading of 翟 and none of 曾.
std::vector<answer> answers(zzh::session& numbering) {
  const zzh::question_chooser chooser = [](const zzh::reading_question& question) {
    return question.surname == u"翟" ? std::u16string(u"zhai2") : std::u16string();
  };
  std::vector<answer> out;
  for (const char* name : names) out.push_back(answer_of(numbering.number(u16(name), chooser)));
  return out;
}

}  // namespace

// The same tables as files (decoded in memory once read) and as bytes: the
// same messages in the same order, the same row counts and the same answers; a damaged container
// and a missing dictionary included.
TEST(session, files_and_bytes_give_the_same_messages_and_answers) {
  const zzh::test::table_bytes good = zzh::test::hint_table_bytes();
  const struct {
    const char* name;
    std::string container, dictionary;
  } cases[] = {
      {"good tables", good.container, good.dictionary},
      {"container without marker", good.container.substr(0, 40), good.dictionary},
      {"empty dictionary", good.container, ""},
  };
  for (const auto& c : cases) {
    const zzh::test::temp_dir dir;
    dir.write("wincon.dll", c.container);
    dir.write("chinaword.txt", c.dictionary);
    std::vector<std::u16string> from_files, from_bytes;
    const auto files = zzh::load_tables(
        zzh::data_files::in(dir.path()),
        [&](const zzh::startup_message& m) { from_files.push_back(m.title + u"|" + m.text); });
    const auto bytes = zzh::load_tables_from_bytes(
        c.container, c.dictionary,
        [&](const zzh::startup_message& m) { from_bytes.push_back(m.title + u"|" + m.text); });
    EXPECT_EQ(from_files, from_bytes) << c.name;
    ASSERT_TRUE(files.tables && bytes.tables) << c.name;
    EXPECT_EQ(files.usable(), bytes.usable()) << c.name;
    EXPECT_EQ(files.tables->author_rows(), bytes.tables->author_rows()) << c.name;
    EXPECT_EQ(files.tables->dictionary_rows(), bytes.tables->dictionary_rows()) << c.name;
    EXPECT_FALSE(files.tables->source().shipped_table()) << c.name;
    EXPECT_FALSE(bytes.tables->source().shipped_table()) << c.name;
    zzh::session on_files(files.tables), on_bytes(bytes.tables);
    EXPECT_EQ(answers(on_files), answers(on_bytes)) << c.name;
  }
}

// The usual readings beside the tables, from a file as from bytes: the chooser gets the question
// with the usual reading's place, and no answer takes it. A faulty file is not used at all, with its
// reason; a missing one leaves the first reading.
TEST(session, usual_readings_preselect_and_default) {
  const zzh::test::table_bytes good = zzh::test::hint_table_bytes();
  const struct {
    const char* name;
    const char* file;  // nullptr: no file
    std::size_t usual;
    const char* reading;
    const char* problem;
  } cases[] = {
      {"usual zhai2", "\xEF\xBB\xBF# usual readings\r\n翟 = zhai2\r\n\n", 1, "zhai2", ""},
      {"a reading not listed", "翟=zha4\n", 0, "di2", ""},
      {"faulty", "翟=zhai2\n翟 zhai2\n", 0, "di2", "usual_readings.txt:2: expected surname=reading, got \"翟 zhai2\""},
      {"no file", nullptr, 0, "di2", ""},
  };
  for (const auto& c : cases) {
    const zzh::test::temp_dir dir;
    dir.write("wincon.dll", good.container);
    dir.write("chinaword.txt", good.dictionary);
    if (c.file) dir.write("usual_readings.txt", c.file);
    const auto files = zzh::load_tables(zzh::data_files::in(dir.path()), nullptr);
    const auto bytes = zzh::load_tables_from_bytes(good.container, good.dictionary, nullptr, u"",
                                                   c.file ? c.file : "");
    for (const auto* loaded : {&files, &bytes}) {
      ASSERT_TRUE(loaded->usable()) << c.name;
      const std::string problem = loaded->tables->usual_readings_problem();
      EXPECT_EQ(problem.substr(problem.empty() ? 0 : problem.rfind("usual_readings.txt")), c.problem) << c.name;
      EXPECT_EQ(loaded->tables->source().usual_readings.present, c.file != nullptr) << c.name;
      zzh::session numbering(loaded->tables);
      std::size_t asked_usual = 99;
      const auto asked = numbering.number(u"翟志刚", [&](const zzh::reading_question& q) {
        asked_usual = q.usual_reading_index;
        return std::u16string();
      });
      EXPECT_EQ(asked_usual, c.usual) << c.name;
      EXPECT_EQ(zzh::u16_to_utf8(asked.reading), c.reading) << c.name;
      EXPECT_EQ(asked.reading_choice, zzh::number_result::choice::defaulted) << c.name;
      EXPECT_EQ(zzh::u16_to_utf8(asked.number), zzh::test::window_number(numbering, "翟志刚", c.reading)) << c.name;
    }
  }
}

// A whole name in the usual readings reads its given name as listed, in the window as in a batch;
// a listing of another length, or another name, leaves the dictionary's reading.
TEST(session, a_whole_name_of_the_usual_readings_reads_its_given_name_as_listed) {
  const zzh::test::table_bytes good = zzh::test::hint_table_bytes();
  const auto loaded = zzh::load_tables_from_bytes(good.container, good.dictionary, nullptr, u"",
                                                  "张三=zhang1 ying1\n张三三=zhang1 ying1\n");
  const auto plain = zzh::load_tables_from_bytes(good.container, good.dictionary, nullptr);
  ASSERT_TRUE(loaded.usable() && plain.usable());
  zzh::session listed(loaded.tables), unlisted(plain.tables);
  for (const auto* name : {u"张三", u"  张三"}) {
    const auto got = listed.number_in_batch(name);
    EXPECT_NE(got.process.find(u"首汉字拼音为“YING”"), std::u16string::npos) << zzh::u16_to_utf8(got.process);
    EXPECT_EQ(listed.number(name).number, got.number);
    EXPECT_NE(got.number, unlisted.number(name).number);
  }
  for (const auto* name : {u"张三三", u"张四"})
    EXPECT_EQ(listed.number(name).process, unlisted.number(name).process) << zzh::u16_to_utf8(name);
}

// A whole name of the usual readings also gives its polyphonic surname's reading, before the
// surname's own usual reading: the chooser preselects it and no answer takes it.
TEST(session, a_whole_name_of_the_usual_readings_gives_its_surnames_reading) {
  const zzh::test::table_bytes good = zzh::test::hint_table_bytes();
  const auto loaded = zzh::load_tables_from_bytes(good.container, good.dictionary, nullptr, u"",
                                                  "翟=zhai2\n翟三=di2 san1\n");
  ASSERT_TRUE(loaded.usable());
  zzh::session numbering(loaded.tables);
  const struct {
    const char16_t* name;
    std::size_t usual;
    const char* reading;
  } cases[] = {{u"翟三", 0, "di2"}, {u"翟四", 1, "zhai2"}, {u"翟三三", 1, "zhai2"}};
  for (const auto& c : cases) {
    std::size_t asked_usual = 99;
    const auto got = numbering.number(c.name, [&](const zzh::reading_question& q) {
      asked_usual = q.usual_reading_index;
      return std::u16string();
    });
    EXPECT_EQ(asked_usual, c.usual) << zzh::u16_to_utf8(c.name);
    EXPECT_EQ(zzh::u16_to_utf8(got.reading), c.reading) << zzh::u16_to_utf8(c.name);
    EXPECT_EQ(got.number, numbering.number_in_batch(c.name).number);
    EXPECT_EQ(zzh::u16_to_utf8(got.number), zzh::test::window_number(numbering, zzh::u16_to_utf8(c.name), c.reading));
  }
}

// A table that is not the shipped one is named, with its size, for the window's first text.
TEST(session, table_in_use_names_a_table_of_its_own) {
  const zzh::test::table_bytes good = zzh::test::hint_table_bytes();
  const zzh::test::temp_dir dir;
  dir.write("wincon.dll", good.container);
  dir.write("chinaword.txt", good.dictionary);
  const auto files = zzh::load_tables(zzh::data_files::in(dir.path()), nullptr);
  const std::u16string text = zzh::table_in_use_text(files.tables->source());
  EXPECT_NE(text.find(zzh::u16_of_path(dir / "wincon.dll")), std::u16string::npos)
      << zzh::u16_to_utf8(text);
  EXPECT_NE(text.find(u16(std::to_string(good.container.size()))), std::u16string::npos);
  const auto bytes = zzh::load_tables_from_bytes(good.container, good.dictionary, nullptr, u"own.dll");
  EXPECT_NE(zzh::table_in_use_text(bytes.tables->source()).find(u"own.dll"), std::u16string::npos);
}

// The shipped table is recognised by its plain text, whatever container carries it, and asked from
// many threads at once; one changed digit (the same size) or one row less makes a table of its own.
TEST(session, the_shipped_table_is_recognised_by_its_text) {
  const auto shipped = zzh::load_tables(zzh::data_files::in(ZZH_TEST_SHIPPED_DATA), nullptr);
  ASSERT_TRUE(shipped.usable());
  const auto container = zzh::read_file_bytes(std::filesystem::path(ZZH_TEST_SHIPPED_DATA) / "wincon.dll");
  const auto dictionary = zzh::read_file_bytes(std::filesystem::path(ZZH_TEST_SHIPPED_DATA) / "chinaword.txt");
  ASSERT_TRUE(container && dictionary);
  const std::u16string plain = zzh::open_container(*container).value_or(u"");
  std::u16string changed_digit = plain;
  const auto digit = changed_digit.find_first_of(u"0123456789");
  ASSERT_NE(digit, std::u16string::npos);
  changed_digit[digit] = changed_digit[digit] == u'9' ? u'8' : static_cast<char16_t>(changed_digit[digit] + 1);
  const std::u16string row_less = plain.substr(plain.find(u'\n') + 1);
  const struct {
    const char* name;
    std::u16string plain;
    bool shipped;
  } cases[] = {
      {"the shipped text behind another decoy", plain, true},
      {"one digit changed", changed_digit, false},
      {"the first row left out", row_less, false},
  };
  for (const auto& c : cases) {
    const auto loaded = zzh::load_tables_from_bytes(zzh::build_container(c.plain, u"another decoy"), *dictionary, nullptr);
    std::atomic<int> answers_shipped{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] { answers_shipped += loaded.tables->source().shipped_table() ? 1 : 0; });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(answers_shipped.load(), c.shipped ? 8 : 0) << c.name;
    EXPECT_EQ(zzh::table_in_use_text(loaded.tables->source()).empty(), c.shipped) << c.name;
  }
  EXPECT_TRUE(shipped.tables->source().shipped_table());
  EXPECT_TRUE(shipped.tables->source().shipped_table());  // asked again: the answer kept
}

// One load, eight threads, each with its own session numbering the names many times in its own
// order: every answer is the single-threaded one. (Run under -DZZH_SANITIZE=thread, this is also
// the race check of the shared rows and indexes.)
TEST(session, sessions_on_several_threads_answer_as_one_thread) {
  const auto tables = zzh::test::hint_tables();
  zzh::session alone(tables);
  const std::vector<answer> want = answers(alone);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      zzh::session mine(tables);
      for (int round = 0; round < 50; ++round) {
        const std::vector<answer> got = answers(mine);
        for (std::size_t i = 0; i < got.size(); ++i)
          if (!(got[i] == want[i])) ++wrong;
        // Now and then another name first, so that the names meet the conditions others left.
        if ((round + t) % 3 == 0) mine.number(u"曾国");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A batch numbers every name into one result: each answer is that of a new result, whatever name
// came before (a polyphonic surname, a name too long to number, an empty one). So does a name that
// the front end prepared once itself (a record program asks it whether it gives a name first), into
// a batch_name it keeps from one name to the next.
TEST(session, a_result_used_again_answers_as_a_new_one) {
  zzh::session numbering(zzh::test::hint_tables());
  std::vector<std::u16string> batch;
  for (const char* name : names) batch.push_back(u16(name));
  batch.push_back(std::u16string(zzh::batch_length_limit + 1, u'张'));
  const zzh::question_chooser chooser = [](const zzh::reading_question& question) {
    return question.surname == u"翟" ? std::u16string(u"zhai2") : std::u16string();
  };
  batch.push_back(u"IBM张三");
  zzh::number_result reused;
  zzh::batch_name prepared;
  zzh::number_result from_prepared;
  for (int round = 0; round < 2; ++round) {
    for (const auto& name : batch) {
      for (const auto form : {zzh::name_form::name, zzh::name_form::statement}) {
        const zzh::number_result fresh = numbering.number_in_batch(name, chooser, form);
        numbering.number_in_batch(name, chooser, reused, form);
        EXPECT_TRUE(answer_of(reused) == answer_of(fresh)) << zzh::u16_to_utf8(name.substr(0, 8));
        EXPECT_EQ(reused.over_limit, fresh.over_limit);
        zzh::prepare_batch_name(name, form, prepared);
        EXPECT_EQ(prepared.gives_name(), !fresh.preparation.prepared.empty() || fresh.over_limit);
        numbering.number_in_batch(prepared, chooser, from_prepared);
        EXPECT_TRUE(answer_of(from_prepared) == answer_of(fresh)) << zzh::u16_to_utf8(name.substr(0, 8));
        EXPECT_EQ(from_prepared.over_limit, fresh.over_limit);
      }
    }
    std::reverse(batch.begin(), batch.end());
  }
}

// A name far longer as typed than any name needs is refused before it is prepared, however short
// preparation would leave it; one at the limit is prepared and numbered.
TEST(session, a_name_over_the_typed_limit_is_refused_before_preparation) {
  zzh::session numbering(zzh::test::hint_tables());
  for (const auto form : {zzh::name_form::name, zzh::name_form::statement}) {
    const std::u16string at_limit = std::u16string(zzh::typed_length_limit - 2, u'a') + u"张三";
    const zzh::number_result numbered = numbering.number_in_batch(at_limit, {}, form);
    EXPECT_FALSE(numbered.over_limit);
    EXPECT_EQ(numbered.number, numbering.number_in_batch(u"张三", {}, form).number);
    const zzh::number_result refused = numbering.number_in_batch(at_limit + u"a", {}, form);
    EXPECT_TRUE(refused.over_limit);
    EXPECT_TRUE(refused.number.empty());
    EXPECT_TRUE(refused.process.empty());
    EXPECT_TRUE(refused.preparation.prepared.empty());
  }
}

// A statement is numbered as its first author's heading, after one line that says what was dropped.
TEST(session, a_statement_is_numbered_as_its_heading) {
  zzh::session numbering(zzh::test::hint_tables());
  const struct {
    const char16_t *statement, *heading, *line;
  } cases[] = {
      {u"(明)张三著；李四评", u"张三",
       u"从责任说明“(明)张三著；李四评”中取第一著者，去除前面的“(明)"
       u"”和后面的“著；李四评”，结果为：“张三”！\n"},
      {u"张三主编.", u"张三", u"从责任说明“张三主编.”中取第一著者，去除后面的“主编.”，结果为：“张三”！\n"},
      {u"〔美〕马克·张三", u"张三",
       u"从责任说明“〔美〕马克·张三”中取第一著者，去除前面的“〔美〕马克·”，结果为：“张三”！\n"},
      {u"张三", u"张三", u"从责任说明“张三”中取第一著者，结果为：“张三”！\n"},
      // A line break in the statement separates as a space does, and the line shows it as one.
      {u"(明)张三著\n；李四评", u"张三",
       u"从责任说明“(明)张三著 ；李四评”中取第一著者，去除前面的“(明)”和后面的“著 ；李四评”，结果为：“张三”！\n"},
  };
  for (const auto& c : cases) {
    const auto statement = numbering.number_in_batch(c.statement, {}, zzh::name_form::statement);
    const auto heading = numbering.number_in_batch(c.heading);
    EXPECT_EQ(statement.preparation.form, zzh::name_form::statement);
    EXPECT_EQ(statement.preparation.heading, c.heading);
    EXPECT_EQ(statement.number, heading.number) << zzh::u16_to_utf8(c.statement);
    EXPECT_FALSE(statement.number.empty());
    EXPECT_EQ(statement.process, c.line + heading.process) << zzh::u16_to_utf8(c.statement);
  }
  // Over the batch limit a statement is judged by its heading, not by its length.
  const std::u16string long_statement = u"张三著；" + std::u16string(zzh::batch_length_limit + 1, u'李');
  EXPECT_FALSE(numbering.number_in_batch(long_statement, {}, zzh::name_form::statement).over_limit);
  EXPECT_TRUE(numbering.number_in_batch(long_statement).over_limit);
}

TEST(session, display_process_text) {
  const struct {
    const char16_t *process, *want;
  } cases[] = {
      {u"甲\n乙\n", u"\u3000\u3000甲\r\n\u3000\u3000乙\r\n\u3000\u3000"},  // an indented empty last line
      {u"", u"\u3000\u3000"},
      {u"甲", u"\u3000\u3000甲"},
      {u"甲\u001D乙", u"\u3000\u3000甲\r\n\u3000\u3000乙"},  // a U+001D already there breaks the line too
      {u"\r\n", u"\u3000\u3000\r\r\n\u3000\u3000"},          // a CR stays where it was
  };
  for (const auto& c : cases)
    EXPECT_EQ(zzh::display_process_text(c.process), c.want) << zzh::u16_to_utf8(c.process);
}

// Loading from files writes no file anywhere: not in the data folder, not in the current folder, not
// in the temporary folder, and it needs none (TMPDIR a file or a missing folder does not matter). The
// messages and answers are those of the same bytes, for a good and for a damaged container.
TEST(session, loading_from_files_writes_no_file_anywhere) {
  const zzh::test::table_bytes good = zzh::test::hint_table_bytes();
  const zzh::test::temp_dir root;
  std::filesystem::create_directory(root / "tmp");
  root.write("tmp-file", "a file, not a folder");
  const struct {
    const char* name;
    std::string container;
    std::filesystem::path tmpdir;
    const char* number;  // for 张三
  } cases[] = {
      {"TMPDIR an empty folder", good.container, root / "tmp", "Z705"},
      {"TMPDIR a file", good.container, root / "tmp-file", "Z705"},
      {"TMPDIR a missing folder", good.container, root / "missing", "Z705"},
      {"damaged container, TMPDIR a file", good.container.substr(0, 40), root / "tmp-file", "Z000"},
  };
#ifdef _WIN32
  // Windows takes its temporary folder from TMP.
  const char* const tmp_variable = "TMP";
  const auto setenv = [](const char* name, const char* value, int) { _putenv_s(name, value); };
  const auto unsetenv = [](const char* name) { _putenv_s(name, ""); };
#else
  const char* const tmp_variable = "TMPDIR";
  using ::setenv;
  using ::unsetenv;
#endif
  const char* const previous_value = std::getenv(tmp_variable);
  const std::string previous = previous_value ? previous_value : "";
  const auto start_folder = std::filesystem::current_path();
  for (const auto& c : cases) {
    const zzh::test::temp_dir data, here;
    data.write("wincon.dll", c.container);
    data.write("chinaword.txt", good.dictionary);
    setenv(tmp_variable, c.tmpdir.string().c_str(), 1);
    std::filesystem::current_path(here.path());
    std::vector<std::u16string> from_files, from_bytes;
    const auto files = zzh::load_tables(zzh::data_files::in(data.path()), [&](const zzh::startup_message& m) {
      from_files.push_back(m.title + u"|" + m.text);
    });
    std::filesystem::current_path(start_folder);
    if (previous_value) {
      setenv(tmp_variable, previous.c_str(), 1);
    } else {
      unsetenv(tmp_variable);
    }
    const auto bytes = zzh::load_tables_from_bytes(c.container, good.dictionary, [&](const zzh::startup_message& m) {
      from_bytes.push_back(m.title + u"|" + m.text);
    });
    EXPECT_EQ(from_files, from_bytes) << c.name;
    ASSERT_TRUE(files.tables) << c.name;
    zzh::session on_files(files.tables), on_bytes(bytes.tables);
    EXPECT_EQ(zzh::test::window_number(on_files, "张三", ""), c.number) << c.name;
    EXPECT_EQ(answers(on_files), answers(on_bytes)) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(here.path())) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(root / "tmp")) << c.name;
    std::vector<std::string> data_files;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
      data_files.push_back(entry.path().filename().string());
    std::sort(data_files.begin(), data_files.end());
    EXPECT_EQ(data_files, (std::vector<std::string>{"chinaword.txt", "wincon.dll"})) << c.name;
    EXPECT_EQ(data.read("wincon.dll"), c.container) << c.name;
  }
  EXPECT_EQ(root.read("tmp-file"), "a file, not a folder");
}
