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
  bool operator==(const answer&) const = default;
};

answer answer_of(const zzh::number_result& r) {
  return {r.number, r.process, r.prepared, r.surname, r.reading, r.readings, r.reading_choice};
}

// The answers of one session for every name, choosing the second reading of 翟 and none of 曾.
std::vector<answer> answers(zzh::session& numbering) {
  const zzh::pinyin_chooser chooser = [](const std::u16string& as_list) {
    return as_list.find(u"翟") != std::u16string::npos ? std::u16string(u"zhai2") : std::u16string();
  };
  std::vector<answer> lds_out;
  for (const char* name : names) lds_out.push_back(answer_of(numbering.number(u16(name), chooser)));
  return lds_out;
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
    std::vector<std::u16string> ls_from_files, ls_from_bytes;
    const auto lo_files = zzh::load_tables(
        zzh::data_files::in(dir.path()),
        [&](const zzh::startup_message& m) { ls_from_files.push_back(m.title + u"|" + m.text); });
    const auto lo_bytes = zzh::load_tables_from_bytes(
        c.container, c.dictionary,
        [&](const zzh::startup_message& m) { ls_from_bytes.push_back(m.title + u"|" + m.text); });
    EXPECT_EQ(ls_from_files, ls_from_bytes) << c.name;
    ASSERT_TRUE(lo_files.tables && lo_bytes.tables) << c.name;
    EXPECT_EQ(lo_files.usable(), lo_bytes.usable()) << c.name;
    EXPECT_EQ(lo_files.tables->author_rows(), lo_bytes.tables->author_rows()) << c.name;
    EXPECT_EQ(lo_files.tables->dictionary_rows(), lo_bytes.tables->dictionary_rows()) << c.name;
    EXPECT_FALSE(lo_files.tables->source().shipped_table) << c.name;
    EXPECT_FALSE(lo_bytes.tables->source().shipped_table) << c.name;
    zzh::session lo_on_files(lo_files.tables), lo_on_bytes(lo_bytes.tables);
    EXPECT_EQ(answers(lo_on_files), answers(lo_on_bytes)) << c.name;
  }
}

// A table that is not the shipped one is named, with its size, for the window's first text.
TEST(session, table_in_use_names_a_table_of_its_own) {
  const zzh::test::table_bytes good = zzh::test::hint_table_bytes();
  const zzh::test::temp_dir dir;
  dir.write("wincon.dll", good.container);
  dir.write("chinaword.txt", good.dictionary);
  const auto lo_files = zzh::load_tables(zzh::data_files::in(dir.path()), nullptr);
  const std::u16string ls_text = zzh::table_in_use_text(lo_files.tables->source());
  EXPECT_NE(ls_text.find(zzh::u16_of_path(dir / "wincon.dll")), std::u16string::npos)
      << zzh::u16_to_utf8(ls_text);
  EXPECT_NE(ls_text.find(u16(std::to_string(good.container.size()))), std::u16string::npos);
  const auto lo_bytes = zzh::load_tables_from_bytes(good.container, good.dictionary, nullptr, u"own.dll");
  EXPECT_NE(zzh::table_in_use_text(lo_bytes.tables->source()).find(u"own.dll"), std::u16string::npos);
}

// One load, eight threads, each with its own session numbering the names many times in its own
// order: every answer is the single-threaded one. (Run under -DZZH_SANITIZE=thread, this is also
// the race check of the shared rows and indexes.)
TEST(session, sessions_on_several_threads_answer_as_one_thread) {
  const auto lo_tables = zzh::test::hint_tables();
  zzh::session lo_alone(lo_tables);
  const std::vector<answer> lds_want = answers(lo_alone);
  std::atomic<int> li_wrong{0};
  std::vector<std::thread> lo_threads;
  for (int t = 0; t < 8; ++t) {
    lo_threads.emplace_back([&, t] {
      zzh::session lo_mine(lo_tables);
      for (int li_round = 0; li_round < 50; ++li_round) {
        const std::vector<answer> lds_got = answers(lo_mine);
        for (std::size_t i = 0; i < lds_got.size(); ++i)
          if (!(lds_got[i] == lds_want[i])) ++li_wrong;
        // Now and then another name first, so that the names meet the conditions others left.
        if ((li_round + t) % 3 == 0) lo_mine.number(u"曾国");
      }
    });
  }
  for (auto& lo_thread : lo_threads) lo_thread.join();
  EXPECT_EQ(li_wrong.load(), 0);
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
  const char* const lp_previous = std::getenv("TMPDIR");
  const std::string ls_previous = lp_previous ? lp_previous : "";
  const auto lcwd = std::filesystem::current_path();
  for (const auto& c : cases) {
    const zzh::test::temp_dir data, here;
    data.write("wincon.dll", c.container);
    data.write("chinaword.txt", good.dictionary);
    ::setenv("TMPDIR", c.tmpdir.c_str(), 1);
    std::filesystem::current_path(here.path());
    std::vector<std::u16string> ls_from_files, ls_from_bytes;
    const auto lo_files = zzh::load_tables(zzh::data_files::in(data.path()), [&](const zzh::startup_message& m) {
      ls_from_files.push_back(m.title + u"|" + m.text);
    });
    std::filesystem::current_path(lcwd);
    if (lp_previous) {
      ::setenv("TMPDIR", ls_previous.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    const auto lo_bytes = zzh::load_tables_from_bytes(c.container, good.dictionary, [&](const zzh::startup_message& m) {
      ls_from_bytes.push_back(m.title + u"|" + m.text);
    });
    EXPECT_EQ(ls_from_files, ls_from_bytes) << c.name;
    ASSERT_TRUE(lo_files.tables) << c.name;
    zzh::session lo_on_files(lo_files.tables), lo_on_bytes(lo_bytes.tables);
    EXPECT_EQ(zzh::test::window_number(lo_on_files, "张三", ""), c.number) << c.name;
    EXPECT_EQ(answers(lo_on_files), answers(lo_on_bytes)) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(here.path())) << c.name;
    EXPECT_TRUE(std::filesystem::is_empty(root / "tmp")) << c.name;
    std::vector<std::string> ls_data_files;
    for (const auto& lentry : std::filesystem::directory_iterator(data.path()))
      ls_data_files.push_back(lentry.path().filename().string());
    std::sort(ls_data_files.begin(), ls_data_files.end());
    EXPECT_EQ(ls_data_files, (std::vector<std::string>{"chinaword.txt", "wincon.dll"})) << c.name;
    EXPECT_EQ(data.read("wincon.dll"), c.container) << c.name;
  }
  EXPECT_EQ(root.read("tmp-file"), "a file, not a folder");
}
