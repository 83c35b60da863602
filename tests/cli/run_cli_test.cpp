// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh run in-process on the fixture tables: what standard output and standard error say, and the
// exit status.

#include "zzh/run_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "data/file_io.h"
#include "data/decode_container.h"
#include "engine/session.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/temp_dir.h"
#include "util/text_utils.h"

namespace {

using zzh::test::run_output;
using zzh::test::to_gb18030;

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (auto i = text.find(piece); i != std::string::npos; i = text.find(piece, i + 1)) ++count;
  return count;
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

class run_cli : public zzh::test::cli_fixture {
 protected:
  /// Runs zzh --data DIR args on input; standard error counts as a terminal when `terminal`.
  run_output run(std::vector<std::string> args, const std::string& input = "", bool terminal = false) {
    return run_with_data(std::move(args), input, terminal);
  }
};

TEST_F(run_cli, names_from_arguments_and_from_standard_input_give_the_same_rows) {
  const std::string want = "张三\tZ730\n欧阳修\tO320\n曾国\tC100\nabc\t\n";
  const auto args = run({"张三", "欧阳修", "曾国", "abc"});
  EXPECT_EQ(args.status, 0) << args.err;
  EXPECT_EQ(args.out, want);
  const auto from_stdin = run({}, "张三\r\n欧阳修\n曾国\nabc");
  EXPECT_EQ(from_stdin.status, 0) << from_stdin.err;
  EXPECT_EQ(from_stdin.out, want);
}

TEST_F(run_cli, exit_status_names_the_kind_of_failure) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{"--format", "xml", "张三"}, 2, "--format"},
      {{"pack", "only-one"}, 2, "CONTAINER"},
      {{"table"}, 2, "subcommand"},
      {{"unpack", (m_dir / "missing.dll").string(), (m_dir / "plain.txt").string()}, 1, "unpack failed"},
  };
  for (const auto& c : cases) {
    const auto result = run(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.front();
    EXPECT_NE(result.err.find(c.err), std::string::npos) << c.args.front() << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.args.front();
  }
  std::filesystem::remove(m_dir / "wincon.dll");
  const auto missing = run({"张三"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("zzh: 没有找到wincon.dll"), std::string::npos) << missing.err;
}

// zzh --data DIR info (the fixture's data folder comes first) names DIR's files, as zzh info --data
// DIR does.
TEST_F(run_cli, the_data_folder_before_a_command_is_the_commands_too) {
  const auto info = run({"info"});
  EXPECT_NE(info.out.find("container:  " + (m_dir / "wincon.dll").string()), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("looked up in: " + m_dir.path().string() + " (--data) only"), std::string::npos)
      << info.out;
}

TEST_F(run_cli, a_name_without_a_number_says_why_on_standard_error_only) {
  const struct {
    std::string name;
    const char* why;
  } cases[] = {
      {"abc", "zzh: name 1: no number: “abc” has no Chinese character (U+4E00..U+9FA5) left after preparation\n"},
      {"  ", "zzh: name 1: no number: the name is empty\n"},
      // 白 has only segment B, and 一 has no reading in the dictionary to place it in a segment.
      {"白一", "zzh: name 1: no number: no split of “白一” hits a surname and segment"},
      {repeated("张", 1001), "zzh: name 1: more than 1000 Chinese characters after preparation; not numbered\n"},
      // Refused before preparation, which would have left 张三 of it.
      {std::string(zzh::typed_length_limit + 1, 'a') + "张三",
       "zzh: name 1: more than 1024000 UTF-16 code units as typed; not numbered\n"},
  };
  for (const auto& c : cases) {
    const auto result = run({"--", c.name});
    EXPECT_EQ(result.status, 0) << c.why;
    EXPECT_EQ(result.out, c.name + "\t\n") << c.why;
    EXPECT_EQ(result.err.rfind(c.why, 0), 0u) << result.err;
    EXPECT_EQ(count_of(result.err, "\n"), 1u) << result.err;
  }
  const auto numbered = run({"张三", "仉三"});
  EXPECT_EQ(numbered.err, "");
}

// Each argument is one name as typed, as the same text on a line of standard input is: the
// argument parser's list syntax reads "[张,三]" as two names, "[]" as none (and then reads standard
// input) and "[美]马克·吐温[著]" without its outer brackets.
TEST_F(run_cli, each_argument_is_one_name_as_typed) {
  const struct {
    std::vector<std::string> options;
    std::vector<std::string> names;
  } cases[] = {
      {{}, {"[张,三]"}},
      {{}, {"[]"}},
      {{}, {"[张三]", "[欧阳修,曾国]", "张三"}},
      {{"--format", "jsonl"}, {"[张三"}},
      {{"--statements"}, {"[美]马克·吐温[著]"}},
      {{"--statements", "--format", "jsonl"}, {"[英]张三[著]", "[]"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), c.names.begin(), c.names.end());
    std::string lines;
    for (const auto& name : c.names) lines += name + "\n";
    const auto given = run(args, "欧阳修\n");
    const auto read = run(c.options, lines);
    EXPECT_EQ(given.status, read.status) << c.names.front();
    EXPECT_EQ(given.out, read.out) << c.names.front();
    EXPECT_EQ(count_of(given.out, "\n"), c.names.size()) << given.out;
  }
}

// A number in an option is decimal digits alone: CLI11 by itself reads hexadecimal, octal, a sign
// and spaces too.
TEST_F(run_cli, numbers_in_options_are_decimal_digits_alone) {
  for (const char* jobs : {"0x2", "+2", " 2", "2 ", "1e1", "-1", ""}) {
    const auto result = run({"--jobs", jobs, "张三"});
    EXPECT_EQ(result.status, 2) << jobs;
    EXPECT_EQ(result.out, "") << jobs;
    EXPECT_NE(result.err.find("--jobs"), std::string::npos) << result.err;
  }
  EXPECT_EQ(run({"--jobs", "02", "张三"}).out, "张三\tZ730\n");
}

// Standard input whose read the system fails (as /proc/self/mem's does with EIO) after its first
// lines: the rows of those, then the failure said and exit status 1, not the silent end of a
// shorter input.
TEST_F(run_cli, standard_input_that_the_system_fails_to_read_is_said_to_be_cut) {
  class failing_input : public std::streambuf {
   public:
    explicit failing_input(std::string bytes) : m_bytes(std::move(bytes)) {
      setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
    }

   protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }

   private:
    std::string m_bytes;
  } input("张三\n欧阳修\n");
  std::istream in(&input);
  std::ostringstream out, err;
  const int status = zzh::cli::run_cli({"--data", m_dir.path().string()},
                                       zzh::cli::context{in, out, err, false, m_dir.path()});
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out.str(), "张三\tZ730\n欧阳修\tO320\n");
  EXPECT_EQ(err.str(), "zzh: standard input could not be read to its end (2 lines read)\n");
}

#ifdef __linux__
// A file the system fails to read (/proc/self/mem reads with EIO) is named in the command's own
// message, never with the text of an exception.
TEST_F(run_cli, a_file_the_system_fails_to_read_is_named_in_the_commands_message) {
  const std::string mem = "/proc/self/mem", out = (m_dir / "out").string();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"--readings", mem, "张三"}, 2, "zzh: --readings: /proc/self/mem: cannot be read\n"},
      {{"table", "build", mem, out}, 1, "zzh: /proc/self/mem: cannot be read\n"},
      {{"table", "export", mem, out}, 1, "zzh: /proc/self/mem: cannot be read\n"},
      {{"pack", mem, out},
       1,
       "zzh: 警告: 数据库遭到破坏，请重新安装本系统进行修复!\nzzh: pack failed: " + out +
           " was not written\n"},
  };
  for (const auto& c : cases) {
    const auto result = run(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.front();
    EXPECT_EQ(result.err, c.err) << c.args.front();
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}
#endif

TEST_F(run_cli, a_polyphonic_surname_that_took_its_first_reading_is_reported_once) {
  const auto result = run({}, "曾国\n张三\n曾明\n曾三\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "曾国\tC100\n张三\tZ730\n曾明\tC100\n曾三\tC100\n");
  EXPECT_EQ(result.err, "zzh: line 1: polyphonic surname “曾” (ceng2, zeng1) took its first reading ceng2, here "
                    "and in every later name with this surname\n");
}

// --statements numbers each statement's first author; without it a statement is prepared as a name
// (著 alone is a name then). What preparation removed is said on standard error.
TEST_F(run_cli, statements_give_the_first_author_and_removed_letters_are_named) {
  const std::string input = "(明)张三著；李四评\n欧阳修编著\n张三著\n著\nIBM张三\n";
  const auto statements = run({"--statements"}, input);
  EXPECT_EQ(statements.status, 0) << statements.err;
  EXPECT_EQ(statements.out, "(明)张三著；李四评\tZ730\n欧阳修编著\tO320\n张三著\tZ730\n著\t\nIBM张三\tZ730\n");
  EXPECT_EQ(statements.err,
            "zzh: line 4: no number: the statement of responsibility “著” names no author\n"
            "zzh: line 5: removed from “IBM张三” before numbering: Latin letters “IBM”\n");
  const auto names = run({}, input);
  EXPECT_EQ(names.out, "(明)张三著；李四评\tZ730\n欧阳修编著\tO320\n张三著\tZ730\n著\t000\nIBM张三\tZ730\n");
  const auto jsonl = run({"--statements", "--format", "jsonl", "(明)张三著"}, "");
  EXPECT_NE(jsonl.out.find("从责任说明“(明)张三著”中取第一著者，去除前面的“(明)”和后面的“著”，结果为：“张三”！\\n"),
            std::string::npos)
      << jsonl.out;
  // A line break in the statement (a record's subfield, a quoted cell) drops the role word as a
  // space would, and the process text keeps one line per step.
  const auto line_break = run({"--statements", "--format", "jsonl", "(明)吴承恩著\n；李卓吾评"}, "");
  EXPECT_NE(line_break.out.find("从责任说明“(明)吴承恩著 ；李卓吾评”中取第一著者，去除前面的“(明)”和后面的“著 ；李卓吾评”，"
                                "结果为：“吴承恩”！\\n将阿拉伯数字转换成中文汉字，按规则替换专号词,并去除里面的所有非汉字,"
                                "结果为：“吴承恩”！\\n"),
            std::string::npos)
      << line_break.out;
}

TEST_F(run_cli, summary_ends_the_run_when_asked_for_or_on_a_terminal) {
  const std::string input = "张三\n曾国\nabc\n\xFF张\n";
  const std::string summary =
      "zzh: 4 names, 3 numbered, 1 empty, 1 defaulted reading, 1 line not valid in its encoding\n";
  const struct {
    bool terminal;
    std::vector<std::string> args;
    bool want;
  } cases[] = {{false, {}, false}, {false, {"--summary"}, true}, {true, {}, true}};
  for (const auto& c : cases) {
    const auto result = run(c.args, input, c.terminal);
    EXPECT_EQ(result.status, 1);  // the line not valid in its encoding
    EXPECT_EQ(result.out, "张三\tZ730\n曾国\tC100\nabc\t\n\uFFFD张\tZ700\n");
    const bool has = result.err.size() >= summary.size() && result.err.ends_with(summary);
    EXPECT_EQ(has, c.want) << c.terminal << "\n" << result.err;
    EXPECT_EQ(count_of(result.err, "names,"), c.want ? 1u : 0u) << result.err;
  }
}

TEST_F(run_cli, gb18030_input_gives_the_rows_of_the_same_text_in_utf8) {
  // 𠮷 takes a four-byte sequence in GB18030; 欧阳修 and 张三 two bytes per character.
  const std::string text = "张三\r\n欧阳修\n𠮷张三\nabc\n";
  const std::string gb18030 = to_gb18030(text);
  ASSERT_NE(gb18030, text);

  const auto utf8 = run({"--format", "jsonl"}, text);
  for (const char* encoding : {"gb18030", "GB18030"}) {
    const auto gb = run({"--format", "JSONL", "--encoding", encoding}, gb18030);
    EXPECT_EQ(gb.status, 0) << encoding;
    EXPECT_EQ(gb.out, utf8.out) << encoding;
    EXPECT_EQ(gb.err, utf8.err) << encoding;
    EXPECT_EQ(gb.err.find("not valid"), std::string::npos) << encoding << "\n" << gb.err;
  }

  // The same bytes read as UTF-8: every line with a Chinese character is reported, the hint once.
  const auto wrong = run({}, gb18030);
  EXPECT_EQ(wrong.status, 1);  // every line numbered, but some were not valid
  for (const char* where : {"zzh: line 1: not valid UTF-8", "zzh: line 2: not valid UTF-8", "zzh: line 3: not valid UTF-8"})
    EXPECT_NE(wrong.err.find(where), std::string::npos) << where << "\n" << wrong.err;
  EXPECT_EQ(count_of(wrong.err, "not valid UTF-8"), 3u) << wrong.err;
  EXPECT_EQ(count_of(wrong.err, "--encoding gb18030"), 1u) << wrong.err;
}

TEST_F(run_cli, bytes_that_are_no_gb18030_character_are_read_as_replacement_characters) {
  // 0x81 0x20: a lead byte followed by a byte that no GB18030 character has second; 0xFF is no lead
  // byte; a lead byte at the line's end is cut short.
  const std::string input = "\x81\x20" + to_gb18030("张三") + "\n\xFF\n" + to_gb18030("张") + "\x81\n";
  const auto result = run({"--encoding", "gb18030"}, input);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "\uFFFD 张三\tZ730\n\uFFFD\t\n张\uFFFD\tZ700\n");
  for (const char* where : {"zzh: line 1: not valid GB18030", "zzh: line 2: not valid GB18030",
                            "zzh: line 3: not valid GB18030"})
    EXPECT_NE(result.err.find(where), std::string::npos) << where << "\n" << result.err;
  EXPECT_EQ(result.err.find("--encoding"), std::string::npos) << result.err;
}

TEST_F(run_cli, table_build_packs_a_clean_table_says_what_it_wrote_and_export_gives_it_back) {
  const std::string table =
      "surname\treading\tsegment\tnumber\tsubtable\n"
      "欧阳\tou1\tA\t8\t10\n"  // one syllable for two characters: a warning, still packed
      "张\tzhang1\tA\t100\t10\n"
      "张\tzhang1\tL\t110\t5\n";
  const auto source_file = m_dir.write("own.tsv", table);
  const auto container_file = m_dir / "own.dll";
  const auto build = run({"table", "build", source_file.string(), container_file.string()});
  EXPECT_EQ(build.status, 0) << build.err;
  EXPECT_EQ(build.out, "");
  EXPECT_EQ(build.err, source_file.string() +
                              ":2: warning: reading \"ou1\" has 1 syllable but surname 欧阳 has 2 characters\n"
                              "zzh: wrote " + container_file.string() + ": 3 rows, 2 surnames (1 warning)\n");

  // stored_number = main + subdivision_table + length + code of the first and of the second-to-last letter.
  const auto plain = zzh::open_container(zzh::read_file_bytes(container_file).value_or(""));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->substr(0, plain->find(u'\n')),
            u"欧阳\tou1\tA\t" + zzh::u16(std::to_string(8 + 10 + 3 + 'o' + 'u')) + u"\t10");

  const auto exported = run({"table", "export", container_file.string(), (m_dir / "back.tsv").string()});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(m_dir.read("back.tsv"), table);
}

TEST_F(run_cli, table_build_writes_nothing_when_the_table_has_a_problem) {
  const auto source_file = m_dir.write("own.tsv", "surname\treading\tsegment\tnumber\tsubtable\n张\tzhang1\tA\t100\t4\n");
  const auto result = run({"table", "build", source_file.string(), (m_dir / "own.dll").string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find(":2: unknown sub-division table \"4\" (0, 2, 3, 5 or 10)\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("zzh: 1 problem; "), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(m_dir / "own.dll"));

  const struct {
    std::vector<std::string> args;
    const char* err;
  } unreadable[] = {
      {{"table", "build", (m_dir / "missing.tsv").string(), (m_dir / "own.dll").string()}, "cannot be read"},
      {{"table", "export", (m_dir / "missing.dll").string(), (m_dir / "t.tsv").string()}, "cannot be read"},
      {{"table", "export", source_file.string(), (m_dir / "t.tsv").string()}, "not an author number table container"},
  };
  for (const auto& c : unreadable) {
    const auto bad = run(c.args);
    EXPECT_EQ(bad.status, 1) << c.args[2];
    EXPECT_NE(bad.err.find(c.err), std::string::npos) << bad.err;
  }
  EXPECT_FALSE(std::filesystem::exists(m_dir / "t.tsv"));
}

}  // namespace
