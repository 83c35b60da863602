// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh marc and the batch's --reading, run in-process on the fixture tables: the numbers in the
// records are those of `zzh --format jsonl` for the same names and readings, the summary counts,
// and a run that cannot read its input leaves OUT alone.

#include <gtest/gtest.h>

#include <algorithm>

#include "records/formats/iso2709_reader.h"
#include "tests/records/commands/records_cli_fixture.h"
#include "tests/records/commands/records_fixture.h"

namespace {
class marc_command : public zzh::test::records_cli {};

std::vector<std::string> numbers_in_905e(const std::string& bytes) {
  zzh::iso2709_reader reader(bytes, "utf-8");
  std::vector<std::string> numbers;
  zzh::marc_record record;
  while (reader.next(record)) {
    std::string number;
    for (const auto& f : record.fields)
      if (f.tag == "905" && f.subfield("e")) number = f.subfield("e")->data;
    numbers.push_back(number);
  }
  return numbers;
}

TEST_F(marc_command, numbers_equal_the_batch_for_the_same_names_and_readings) {
  using zzh::test::fixture_record;
  const std::vector<fixture_record> records = {
      {{"001", "", {}, "a"}, {"701", " 0", {{"a", "曾国"}, {"9", "zeng guo"}}}},
      {{"001", "", {}, "b"}, {"701", " 0", {{"a", "曾国"}}}},
      {{"001", "", {}, "c"}, {"200", "1 ", {{"a", "无名"}, {"f", "张三著"}}}},
      {{"001", "", {}, "d"}, {"200", "1 ", {{"a", "Untitled"}}}},
  };
  m_dir.write("in.mrc", zzh::test::yaz_records(records, YAZ_MARC_ISO2709));
  const auto result = run({"marc", path("in.mrc"), path("out.mrc")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("zzh: 4 records read, 3 numbered, 0 kept, 1 without name, 0 without number, 0 damaged"
                        ", 1 defaulted reading\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("zzh: record 4 at byte"), std::string::npos) << result.err;
  const auto hinted = jsonl_numbers({"--reading", "曾=zeng1", "曾国"});
  const auto plain = jsonl_numbers({"曾国", "张三著"});
  ASSERT_EQ(hinted.size(), 1u);
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_NE(hinted[0], plain[0]);
  EXPECT_EQ(numbers_in_905e(m_dir.read("out.mrc")),
            (std::vector<std::string>{hinted[0], plain[0], plain[1], ""}));

  // The batch reading applies to records without pinyin too.
  const auto batch = run({"marc", "--reading", "曾=zeng", path("in.mrc"), path("out2.mrc")});
  ASSERT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(numbers_in_905e(m_dir.read("out2.mrc"))[1], hinted[0]);

  // --check: the records now hold numbers; one is planted wrong.
  const auto check_clean = run({"marc", "--check", path("out.mrc")});
  EXPECT_EQ(check_clean.out, "record\t001\tname\texisting\tcomputed\tdefaulted\n") << check_clean.err;
  const auto check = run({"marc", "--check", path("out2.mrc")});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, "record\t001\tname\texisting\tcomputed\tdefaulted\n2\tb\t曾国\t" + hinted[0] +
                              "\t" + plain[0] + "\tyes\n");
  EXPECT_NE(check.err.find("4 records read, 3 checked, 1 differing, 1 without name, 0 damaged"),
            std::string::npos)
      << check.err;
  // It writes nothing, and says so of no record.
  EXPECT_NE(check.err.find("zzh: record 4 at byte"), std::string::npos) << check.err;
  EXPECT_EQ(check.err.find("written"), std::string::npos) << check.err;
}

// Regression: --check counted one record as "1 records read".
TEST_F(marc_command, one_record_is_counted_in_the_singular) {
  m_dir.write("in.mrc", zzh::test::yaz_records({{{"701", " 0", {{"a", "张三"}}}}}, YAZ_MARC_ISO2709));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"marc", path("in.mrc"), path("out.mrc")},
        std::vector<std::string>{"marc", "--check", path("in.mrc")}}) {
    const auto result = run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("zzh: 1 record read, "), std::string::npos) << result.err;
  }
}

TEST_F(marc_command, an_unreadable_input_leaves_out_as_it_was) {
  const std::string good = zzh::test::yaz_records({{{"701", " 0", {{"a", "张三"}}}}}, YAZ_MARC_ISO2709);
  m_dir.write("in.mrc", good + good.substr(0, 30));
  m_dir.write("out.mrc", "old");
  const auto result = run({"marc", path("in.mrc"), path("out.mrc")});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("record 2 at byte " + std::to_string(good.size())), std::string::npos) << result.err;
  EXPECT_EQ(m_dir.read("out.mrc"), "old");
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(m_dir.path()), std::filesystem::directory_iterator()),
      4);
  const struct {
    std::vector<std::string> args;
    const char* err;
  } usage[] = {
      {{"marc", path("in.mrc")}, "give IN and OUT"},
      {{"marc", "--check", path("in.mrc"), path("out.mrc")}, "--check writes nothing"},
      {{"marc", "--into", "001a", path("in.mrc"), path("out.mrc")}, "--into"},
      {{"marc", "--name", "70a", path("in.mrc"), path("out.mrc")}, "--name"},
      {{"marc", "--encoding", "latin9", path("in.mrc"), path("out.mrc")}, "--encoding"},
      {{"marc", "--reading", "曾", path("in.mrc"), path("out.mrc")}, "--reading"},
  };
  for (const auto& c : usage) {
    const auto refused = run(c.args);
    EXPECT_EQ(refused.status, 2) << c.err;
    EXPECT_NE(refused.err.find(c.err), std::string::npos) << refused.err;
  }
}

// An input whose reading the system fails (EIO from /proc/self/mem) or that is a folder is said,
// exit 1, and nothing is written, by each command that reads records or sheets; /proc/self/mem was
// read as a file of no records ("0 records read", exit 0).
TEST_F(marc_command, an_input_the_system_cannot_read_is_said_and_nothing_is_written) {
  const std::string mem = "/proc/self/mem";
  if (!std::filesystem::exists(mem)) GTEST_SKIP() << "no " << mem << " here";
  std::filesystem::create_directory(m_dir / "folder.mrc");
  std::filesystem::create_directory(m_dir / "folder.csv");
  const std::string out = path("out"), folder = path("folder.mrc"), sheet_folder = path("folder.csv");
  const std::string not_learned = "zzh: table learn: " + out + " was not written\n";
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"marc", mem, out}, "zzh: marc: cannot read " + mem + "\n"},
      {{"marc", "--check", mem}, "zzh: marc: cannot read " + mem + "\n"},
      {{"marc", "--encoding", "utf-8", mem, out},
       "zzh: marc: " + mem + ": the input cannot be read; " + out + " was not written\n"},
      {{"marc", "--from-format", "marcxml", "--encoding", "gbk", mem, out},
       "zzh: marc: " + mem + ": the input cannot be read; " + out + " was not written\n"},
      {{"marc", "--encoding", "gbk", "--check", mem}, "zzh: marc: " + mem + ": the input cannot be read\n"},
      {{"marc", folder, out}, "zzh: marc: cannot read " + folder + "\n"},
      {{"table", "learn", "--output", out, mem}, "zzh: table learn: cannot read " + mem + "\n" + not_learned},
      {{"table", "learn", "--encoding", "gbk", "--output", out, mem},
       "zzh: table learn: " + mem + ": the input cannot be read\n" + not_learned},
      {{"table", "learn", "--output", out, folder}, "zzh: table learn: cannot read " + folder + "\n" + not_learned},
      {{"sheet", mem, out}, "zzh: sheet: cannot read " + mem + "\n"},
      {{"sheet", sheet_folder, out}, "zzh: sheet: cannot read " + sheet_folder + "\n"},
  };
  for (const auto& c : cases) {
    const auto refused = run(c.args);
    EXPECT_EQ(refused.status, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(refused.err, c.err);
    EXPECT_EQ(refused.out, "") << c.err;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.err;
  }
}

// A conversion that leaves a record out says so and exits 1; the same record in its own format is
// copied and the run succeeds.
TEST_F(marc_command, a_conversion_that_leaves_a_record_out_exits_1) {
  const std::string good = zzh::test::yaz_records({{{"701", " 0", {{"a", "张三"}}}}}, YAZ_MARC_ISO2709);
  std::string damaged = good;
  damaged[11] = '9';
  m_dir.write("in.mrc", good + damaged);
  const auto converted = run({"marc", "--to-format", "marcxml", path("in.mrc"), path("out.xml")});
  EXPECT_EQ(converted.status, 1) << converted.err;
  EXPECT_NE(converted.err.find("1 numbered, 0 kept, 0 without name, 0 without number, 1 damaged"), std::string::npos)
      << converted.err;
  EXPECT_NE(converted.err.find("out.xml lacks the records left out above"), std::string::npos) << converted.err;
  const auto copied = run({"marc", path("in.mrc"), path("out.mrc")});
  EXPECT_EQ(copied.status, 0) << copied.err;
  EXPECT_NE(m_dir.read("out.mrc").find(damaged), std::string::npos);
}

TEST_F(marc_command, a_batch_reading_that_names_no_reading_says_so) {
  const auto result = run_in_folder({"--reading", "曾=ceng3", "曾国"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "曾国\tC100\n");
  EXPECT_NE(result.err.find("zzh: name 1: the reading ceng3 is not one of 曾's (ceng2, zeng1); took ceng2"),
            std::string::npos)
      << result.err;
}

}  // namespace

namespace {

class marc_input : public zzh::test::records_cli {};

// 200 $f is a statement of responsibility: its first author is numbered, as zzh --statements does;
// 701 $a is a name as it stands.
TEST_F(marc_input, a_statement_in_200f_gives_its_first_author) {
  const std::vector<zzh::test::fixture_record> records = {
      {{"200", "1 ", {{"a", "书"}, {"f", "(明)张三著；李四评"}}}},
      {{"200", "1 ", {{"a", "书"}, {"f", "著"}}}},
      {{"701", " 0", {{"a", "欧阳修"}}}, {"200", "1 ", {{"a", "书"}, {"f", "张三"}}}},
  };
  m_dir.write("in.mrc", zzh::test::yaz_records(records, YAZ_MARC_ISO2709));
  const auto result = run({"marc", path("in.mrc"), path("out.mrc")});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto numbers = jsonl_numbers({"张三", "欧阳修"});
  ASSERT_EQ(numbers.size(), 2u);
  EXPECT_EQ(numbers_in_905e(m_dir.read("out.mrc")), (std::vector<std::string>{numbers[0], "", numbers[1]}));
  EXPECT_NE(result.err.find("record 2 at byte"), std::string::npos) << result.err;  // no name
}

// Without --encoding the file is checked whole before any record is numbered: GB18030 throughout is
// read as such (and the records come out as --encoding gbk gives them); a file that is neither UTF-8
// nor GB18030 is refused, exit 1, OUT untouched.
TEST_F(marc_input, a_file_that_is_not_utf8_is_checked_before_any_record_is_numbered) {
  const std::vector<zzh::test::fixture_record> records = {
      {{"701", " 0", {{"a", "（清）张三"}}}},
      {{"701", " 0", {{"a", "欧阳修"}}}},
  };
  const std::string gbk = zzh::test::yaz_records(records, YAZ_MARC_ISO2709, "gbk");
  m_dir.write("gbk.mrc", gbk);
  const auto told = run({"marc", "--encoding", "gbk", path("gbk.mrc"), path("told.mrc")});
  ASSERT_EQ(told.status, 0) << told.err;
  const auto found = run({"marc", path("gbk.mrc"), path("found.mrc")});
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_NE(found.err.find("is not valid UTF-8 but reads as GB18030 throughout: read as GB18030, and "
                           "written as GB18030"),
            std::string::npos)
      << found.err;
  EXPECT_EQ(m_dir.read("found.mrc"), m_dir.read("told.mrc"));
  EXPECT_NE(m_dir.read("found.mrc"), gbk);  // numbered

  // 0x80 is no GB18030 byte, and 0xFF no UTF-8 one.
  m_dir.write("neither.mrc", gbk + "\x80\xFF");
  m_dir.write("out.mrc", "old");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"marc", path("neither.mrc"), path("out.mrc")},
        std::vector<std::string>{"marc", "--check", path("neither.mrc")}}) {
    const auto refused = run(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("nor GB18030; nothing was numbered"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--encoding gbk"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.out, "");
  }
  EXPECT_EQ(m_dir.read("out.mrc"), "old");

  // Records in two encodings (UTF-8 records around GBK ones: their bytes read as GB18030 throughout
  // all the same) are refused, never read whole as GB18030; so is a MARCXML document without a
  // declared encoding whose one record holds GBK text.
  const std::vector<zzh::test::fixture_record> plain = {{{"701", " 0", {{"a", "张三"}}}},
                                                         {{"701", " 0", {{"a", "李四"}}}}};
  const std::string utf8 = zzh::test::yaz_records(plain, YAZ_MARC_ISO2709);
  const std::string plain_gbk = zzh::test::yaz_records(plain, YAZ_MARC_ISO2709, "gbk");
  std::string xml = zzh::test::yaz_records(plain, YAZ_MARC_MARCXML);
  const std::size_t name_at = xml.find("李四");
  ASSERT_NE(name_at, std::string::npos);
  xml.replace(name_at, std::string("李四").size(), "\xC0\xEE\xCB\xC4");
  // Where the first record with UTF-8 text starts: after the record end ("record>" or the ISO 2709
  // terminator) before the text.
  const auto record_start = [](const std::string& bytes, std::size_t text) {
    const std::size_t tag = bytes.rfind("record>", text), terminator = bytes.rfind('\x1D', text);
    const std::size_t after_tag = tag == std::string::npos ? 0 : tag + 7;
    const std::size_t after_terminator = terminator == std::string::npos ? 0 : terminator + 1;
    return std::max(after_tag, after_terminator);
  };
  const struct {
    const char* file;
    std::string bytes;
    std::size_t utf8_at, gbk_at;
  } mixed[] = {
      {"mixed.mrc", utf8 + plain_gbk + utf8, 0, utf8.size() + plain_gbk.find("\xD5\xC5")},
      {"gbk-first.mrc", plain_gbk + utf8, plain_gbk.size(), plain_gbk.find("\xD5\xC5")},
      {"mixed.xml", xml, record_start(xml, xml.find("张三")), name_at},
  };
  for (const auto& c : mixed) {
    m_dir.write(c.file, c.bytes);
    const auto refused = run({"marc", path(c.file), path("out.mrc")});
    EXPECT_EQ(refused.status, 1) << c.file;
    EXPECT_EQ(refused.err, "zzh: marc: " + path(c.file) + ": records in more than one encoding: the record at byte " +
                               std::to_string(c.utf8_at) + " is UTF-8, but the file is not (at byte " +
                               std::to_string(c.gbk_at) + "); nothing was numbered, " + path("out.mrc") +
                               " was not written (--encoding utf-8 or --encoding gbk reads every record in that one)\n")
        << c.file;
    EXPECT_EQ(m_dir.read("out.mrc"), "old") << c.file;
  }

  // A MARCXML document that declares its own encoding is read in it, as XML has it.
  m_dir.write("latin1.xml",
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">"
              "<record><leader>00000nam0 2200000   450 </leader><datafield tag=\"200\" ind1=\"1\" ind2=\" \">"
              "<subfield code=\"a\">Caf\xE9</subfield></datafield><datafield tag=\"701\" ind1=\" \" ind2=\"0\">"
              "<subfield code=\"a\">&#24352;&#19977;</subfield></datafield></record></collection>\n");
  const auto declared = run({"marc", path("latin1.xml"), path("latin1-out.xml")});
  ASSERT_EQ(declared.status, 0) << declared.err;
  EXPECT_NE(declared.err.find("1 numbered"), std::string::npos) << declared.err;
}

}  // namespace
