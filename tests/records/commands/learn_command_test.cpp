// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// zzh table learn in-process: a synthetic catalogue as a CSV sheet and as ISO 2709 records made by
// YAZ, over an open table and dictionary of the synthetic world.

#include <utf8.h>
#include <yaz/marcdisp.h>

#include <filesystem>
#include <random>
#include <set>
#include <sstream>

#include "engine/pack_author_table.h"
#include "engine/catalogue_number.h"
#include "records/formats/sheet.h"
#include "tests/records/commands/records_cli_fixture.h"
#include "tests/records/commands/records_fixture.h"
#include "tests/engine/synthetic_catalogue.h"
#include "tests/support/xlsx_parts.h"

namespace zzh::test {
namespace {

class learn_command : public records_cli {
 protected:
  void SetUp() override {
    records_cli::SetUp();
    std::mt19937 random(22);
    const synthetic_world world = make_world(random);
    std::ostringstream problems;
    const checked_author_table open = check_author_table(human_form(world.open), "open", problems);
    ASSERT_EQ(open.problems, 0) << problems.str();
    m_dir.write("wincon.dll", pack_author_table(open));
    m_dir.write("chinaword.txt", world.dictionary);
    reference_table dictionary(pronunciation_dictionary_definition());
    dictionary.load_utf8(world.dictionary);
    const auto library = library_table(world.open, world.syllables, random);
    m_records = synthetic_catalogue(library, dictionary, world.popularity, world.given_characters, 3000, 1.0, random);
  }

  std::vector<synthetic_record> m_records;
};

TEST_F(learn_command, learns_from_sheets_and_records_a_table_that_table_build_takes) {
  std::string csv = "题名,著者,著者号\n";
  std::vector<fixture_record> marc;
  // The sheet "其他" holds the catalogue; "书目" before it holds no numbers.
  std::string strings = "<si><t>作者</t></si><si><t>书次号</t></si>";
  std::string sheet_data = R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)";
  int row = 1, string = 2;
  for (std::size_t i = 0; i < m_records.size(); ++i) {
    if (i % 3 == 0) {
      csv += "书," + m_records[i].name + "," + m_records[i].number + "\n";
    } else if (i % 3 == 1) {
      ++row;
      const std::string r = std::to_string(row), name = std::to_string(string), number = std::to_string(string + 1);
      string += 2;
      sheet_data += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + name + "</v></c><c r=\"B" + r +
                    "\" t=\"s\"><v>" + number + "</v></c></row>";
      strings += "<si><t>" + m_records[i].name + "</t></si><si><t>" + m_records[i].number + "</t></si>";
    } else {
      marc.push_back({{"001", "", {}, "id" + std::to_string(i)},
                      {"701", " 0", {{"a", m_records[i].name}}},
                      {"905", "  ", {{"a", "LIB"}, {"e", m_records[i].number}}}});
    }
  }
  sheet_data += "</sheetData>";
  m_dir.write("catalogue.xlsx",
              zip_of(workbook_parts(R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData>)",
                                    strings, sheet_data)));
  m_dir.write("catalogue.csv", csv);
  m_dir.write("catalogue.mrc", yaz_records(marc, YAZ_MARC_ISO2709));
  // The sheet's number column is named; it applies to the CSV sheet too, which has none of that name.
  const auto unnamed = run({"table", "learn", "--output", path("learned.tsv"), "--sheet", "其他", "--number-column",
                            "书次号", path("catalogue.csv"), path("catalogue.xlsx")});
  EXPECT_EQ(unnamed.status, 1);
  EXPECT_NE(unnamed.err.find("catalogue.csv: no column is headed \"书次号\""), std::string::npos) << unnamed.err;
  {
    const auto from_sheet = run({"table", "learn", "--output", path("sheet.tsv"), "--sheet", "其他",
                                 "--number-column", "2", path("catalogue.xlsx")});
    ASSERT_EQ(from_sheet.status, 0) << from_sheet.err;
    EXPECT_NE(from_sheet.err.find("zzh: 1000 records read, "), std::string::npos) << from_sheet.err;
    EXPECT_EQ(from_sheet.err.find(" 0 learned from"), std::string::npos) << from_sheet.err;
  }
  const auto learned = run({"table", "learn", "--output", path("learned.tsv"), "--report", path("report.tsv"),
                            "--holdout", "10", path("catalogue.csv"), path("catalogue.mrc")});
  ASSERT_EQ(learned.status, 0) << learned.err;
  EXPECT_NE(learned.err.find("zzh: 2000 records read, "), std::string::npos) << learned.err;
  EXPECT_TRUE(learned.out.starts_with("held out: ")) << learned.out;
  const auto report = read_file_bytes(m_dir / "report.tsv").value_or("");
  EXPECT_TRUE(report.starts_with("entry\treading\trecords\tagreeing\trows\tnote\n")) << report.substr(0, 200);
  EXPECT_NE(report.find("\n\nrecord\t001\tname\tnumber\tlearned\tentry\n"), std::string::npos);
  // A record's 001 reaches the report when the learned table numbers it otherwise.
  EXPECT_NE(report.find("\tid"), std::string::npos);

  const auto built = run_in_folder({"table", "build", path("learned.tsv"), path("learned.dll")});
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err.find("warning"), std::string::npos) << built.err;
}

// A number, date, boolean or error in the name column is no name, as in zzh sheet: TRUE was learned
// from as the name 一.
TEST_F(learn_command, typed_cells_in_the_name_column_are_no_names) {
  std::string sheet_data =
      R"(<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)";
  const char* cells[] = {R"(t="b"><v>1</v>)", R"(><v>12</v>)", R"(t="d"><v>2024-01-02</v>)",
                         R"(t="e"><v>#N/A</v>)"};
  int row = 1;
  for (const char* cell : cells) {
    const std::string r = std::to_string(++row);
    sheet_data += "<row r=\"" + r + "\"><c r=\"A" + r + "\" " + cell + "</c><c r=\"B" + r +
                  "\" t=\"inlineStr\"><is><t>Y10" + r + "</t></is></c></row>";
  }
  m_dir.write("typed.xlsx", zip_of(workbook_parts(sheet_data + "</sheetData>",
                                                  "<si><t>著者</t></si><si><t>著者号</t></si>")));
  const auto learned = run({"table", "learn", "--output", path("learned.tsv"), path("typed.xlsx")});
  ASSERT_EQ(learned.status, 0) << learned.err;
  EXPECT_NE(learned.err.find(
                "zzh: 4 records read, 0 learned from, 0 held out, 0 without author number, 4 without name"),
            std::string::npos)
      << learned.err;
}

// A CSV is read as zzh sheet reads it: without --encoding, one in GB18030 throughout (as a Chinese
// Excel saves it) gives the table its UTF-8 form gives, and standard error says how it was read;
// --encoding utf-8 refuses it.
TEST_F(learn_command, a_gb18030_sheet_is_learned_as_its_utf8_form) {
  std::string csv = "著者,著者号\n";
  for (std::size_t i = 0; i < 300; ++i) csv += m_records[i].name + "," + m_records[i].number + "\n";
  std::string gb, error;
  ASSERT_TRUE(convert_encoding(csv, "UTF-8", "GB18030", gb, error)) << error;
  m_dir.write("utf8.csv", csv);
  m_dir.write("gb.csv", gb);
  const auto from_utf8 = run({"table", "learn", "--output", path("utf8.tsv"), path("utf8.csv")});
  ASSERT_EQ(from_utf8.status, 0) << from_utf8.err;
  const auto from_gb = run({"table", "learn", "--output", path("gb.tsv"), path("gb.csv")});
  ASSERT_EQ(from_gb.status, 0) << from_gb.err;
  EXPECT_NE(from_gb.err.find("gb.csv is not valid UTF-8 but reads as GB18030 throughout: read as GB18030"),
            std::string::npos)
      << from_gb.err;
  EXPECT_EQ(read_file_bytes(m_dir / "gb.tsv"), read_file_bytes(m_dir / "utf8.tsv"));
  const auto refused = run({"table", "learn", "--encoding", "utf-8", "--output", path("refused.tsv"), path("gb.csv")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("gb.csv: byte 0 is not valid UTF-8"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(m_dir / "refused.tsv"));
}

// MARC records are checked whole as zzh marc checks them: a catalogue in GBK throughout gives the
// table its UTF-8 form gives, and standard error says how it was read; one whose records are in two
// encodings is refused, as zzh marc refuses it, and nothing is written (it was read in UTF-8, its
// GBK records without names).
TEST_F(learn_command, records_are_checked_whole_for_their_encoding_as_zzh_marc_checks_them) {
  // Records of a name and a number alone: the GBK bytes of some of them are valid UTF-8 all the same.
  std::vector<fixture_record> marc;
  for (std::size_t i = 0; i < 300; ++i)
    marc.push_back({{"701", " 0", {{"a", m_records[i].name}}}, {"905", "  ", {{"e", m_records[i].number}}}});
  const std::string utf8 = yaz_records(marc, YAZ_MARC_ISO2709), gbk = yaz_records(marc, YAZ_MARC_ISO2709, "gbk");
  m_dir.write("utf8.mrc", utf8);
  m_dir.write("gbk.mrc", gbk);
  const auto from_utf8 = run({"table", "learn", "--output", path("utf8.tsv"), path("utf8.mrc")});
  ASSERT_EQ(from_utf8.status, 0) << from_utf8.err;
  const auto from_gbk = run({"table", "learn", "--output", path("gbk.tsv"), path("gbk.mrc")});
  ASSERT_EQ(from_gbk.status, 0) << from_gbk.err;
  EXPECT_TRUE(from_gbk.err.starts_with("zzh: table learn: " + path("gbk.mrc") +
                                       " is not valid UTF-8 but reads as GB18030 throughout: read as GB18030 "
                                       "(--encoding utf-8 reads it as UTF-8 instead)\nzzh: 300 records read, "))
      << from_gbk.err;
  EXPECT_EQ(read_file_bytes(m_dir / "gbk.tsv"), read_file_bytes(m_dir / "utf8.tsv"));

  // One UTF-8 record before the GBK ones (its runs of UTF-8 characters an even count long, so that
  // its bytes read as GB18030 too): zzh marc and zzh table learn refuse it in the same words.
  const std::string one = yaz_records(
      {{{"200", "1 ", {{"a", "中国文学"}}}, {"701", " 0", {{"a", "张三"}}}, {"905", "  ", {{"e", "Z730"}}}}},
      YAZ_MARC_ISO2709);
  const std::string mixed = one + gbk;
  m_dir.write("mixed.mrc", mixed);
  const std::string reason = path("mixed.mrc") + ": records in more than one encoding: the record at byte 0 is "
                             "UTF-8, but the file is not (at byte " +
                             std::to_string(utf8::find_invalid(mixed.begin(), mixed.end()) - mixed.begin()) + "); ";
  const std::string hint = " (--encoding utf-8 or --encoding gbk reads every record in that one)\n";
  const auto learned = run({"table", "learn", "--output", path("mixed.tsv"), path("mixed.mrc")});
  EXPECT_EQ(learned.status, 1);
  EXPECT_EQ(learned.err, "zzh: table learn: " + reason + "nothing was learned" + hint + "zzh: table learn: " +
                             path("mixed.tsv") + " was not written\n");
  EXPECT_FALSE(std::filesystem::exists(m_dir / "mixed.tsv"));
  const auto numbered = run({"marc", path("mixed.mrc"), path("mixed-out.mrc")});
  EXPECT_EQ(numbered.status, 1);
  EXPECT_EQ(numbered.err, "zzh: marc: " + reason + "nothing was numbered, " + path("mixed-out.mrc") +
                              " was not written" + hint);
}

// A sheet's last row and the first record of a file after it are two records of the report, not
// one position (the sheet counts its rows from the header, and a blank row holds none).
TEST_F(learn_command, each_record_of_several_catalogues_has_its_own_position) {
  // No reading begins with V: the learned table gives each of them another number.
  m_dir.write("first.csv", "著者,著者号\n" + m_records[0].name + ",V1\n\n" + m_records[1].name + ",V2\n");
  m_dir.write("second.mrc", yaz_records({{{"701", " 0", {{"a", m_records[2].name}}}, {"905", "  ", {{"e", "V3"}}}}},
                                        YAZ_MARC_ISO2709));
  const auto learned = run({"table", "learn", "--output", path("learned.tsv"), "--report", path("report.tsv"),
                            path("first.csv"), path("second.mrc")});
  ASSERT_EQ(learned.status, 0) << learned.err;
  std::istringstream report(read_file_bytes(m_dir / "report.tsv").value_or(""));
  std::string positions;
  bool records = false;
  for (std::string line; std::getline(report, line);) {
    if (records && !line.empty()) positions += line.substr(0, line.find('\t')) + " ";
    if (line.starts_with("record\t")) records = true;
  }
  EXPECT_EQ(positions, "2 4 5 ");
}

// With the learned table, zzh marc --check lists exactly the records the report lists as disagreeing
// (and the values that are no author numbers, such as sequence numbers): both number with the same
// engine, and neither counts a volume or copy mark.
TEST_F(learn_command, marc_check_with_the_learned_table_lists_the_reported_disagreements) {
  std::vector<fixture_record> marc;
  for (std::size_t i = 0; i < m_records.size(); ++i)
    marc.push_back({{"001", "", {}, "id" + std::to_string(i)},
                    {"701", " 0", {{"a", m_records[i].name}}},
                    {"905", "  ", {{"e", m_records[i].number}}}});
  m_dir.write("catalogue.mrc", yaz_records(marc, YAZ_MARC_ISO2709));
  const auto learned =
      run({"table", "learn", "--output", path("learned.tsv"), "--report", path("report.tsv"), path("catalogue.mrc")});
  ASSERT_EQ(learned.status, 0) << learned.err;
  const std::filesystem::path own = m_dir / "own";
  std::filesystem::create_directory(own);
  ASSERT_EQ(run_in_folder({"table", "build", path("learned.tsv"), (own / "wincon.dll").string()}).status, 0);
  std::filesystem::copy_file(m_dir / "chinaword.txt", own / "chinaword.txt");
  const auto checked = run({"marc", "--check", "--data", own.string(), path("catalogue.mrc")});
  ASSERT_EQ(checked.status, 0) << checked.err;

  std::set<std::string> reported, listed;
  std::istringstream report(read_file_bytes(m_dir / "report.tsv").value_or(""));
  bool records = false;
  for (std::string line; std::getline(report, line);) {
    if (records && !line.empty()) reported.insert(line.substr(0, line.find('\t')));
    if (line.starts_with("record\t")) records = true;
  }
  std::istringstream check(checked.out);
  std::string line;
  std::getline(check, line);  // the header
  for (; std::getline(check, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    ASSERT_GE(fields.size(), 4u) << line;
    if (parse_catalogue_number(fields[3])) listed.insert(fields[0]);
  }
  EXPECT_FALSE(reported.empty());
  std::string only_listed, only_reported;
  for (const auto& position : listed)
    if (!reported.count(position)) only_listed += " " + position;
  for (const auto& position : reported)
    if (!listed.count(position)) only_reported += " " + position;
  EXPECT_EQ(only_listed, "");
  EXPECT_EQ(only_reported, "");
}

TEST_F(learn_command, a_catalogue_that_cannot_be_read_leaves_the_output_as_it_was) {
  m_dir.write("learned.tsv", "old table");
  m_dir.write("good.csv", "著者,著者号\n" + m_records[0].name + "," + m_records[0].number + "\n");
  m_dir.write("broken.mrc", "00042nam  2200000   450 garbage");
  const struct {
    const char* catalogue;
    const char* message;
  } cases[] = {
      {"missing.csv", "cannot read"},
      {"broken.mrc", "broken.mrc: "},
      {"nonumbers.csv", "no column is headed \"著者号\""},
  };
  m_dir.write("nonumbers.csv", "著者\n张三\n");
  for (const auto& c : cases) {
    const auto learned = run({"table", "learn", "--output", path("learned.tsv"), path("good.csv"), path(c.catalogue)});
    EXPECT_EQ(learned.status, 1) << c.catalogue;
    EXPECT_NE(learned.err.find(c.message), std::string::npos) << c.catalogue << ": " << learned.err;
    EXPECT_EQ(read_file_bytes(m_dir / "learned.tsv").value_or(""), "old table") << c.catalogue;
  }
  const auto usage = run({"table", "learn", "--output", path("learned.tsv"), "--holdout", "100", path("good.csv")});
  EXPECT_EQ(usage.status, 2) << usage.err;
}

// A number in an option of zzh-records is decimal digits alone (a percentage with one point):
// strtod's "NaN" (then taken as 0), "inf", hexadecimal, a sign, spaces and exponents are refused
// with exit status 2 before a file is read.
using record_options = records_cli;

TEST_F(record_options, numbers_in_options_are_decimal_digits_alone) {
  const struct {
    const char* command;
    const char* option;
    const char* value;
  } cases[] = {
      {"learn", "--holdout", "NaN"},  {"learn", "--holdout", "nan"},     {"learn", "--holdout", "inf"},
      {"learn", "--holdout", "0x10"}, {"learn", "--holdout", "1e1"},     {"learn", "--holdout", " 5"},
      {"learn", "--holdout", "-0"},   {"learn", "--holdout", "5%"},      {"learn", "--holdout", "1.2.3"},
      {"learn", "--holdout", "."},    {"learn", "--holdout", ""},        {"learn", "--min-records", "0x2"},
      {"learn", "--min-records", "+2"}, {"marc", "--jobs", "0x2"},       {"marc", "--jobs", " 2"},
      {"sheet", "--jobs", "+2"},      {"sheet", "--jobs", "010x"},
  };
  for (const auto& c : cases) {
    const std::string command = c.command;
    const auto args = command == "learn"
                          ? std::vector<std::string>{"table",  "learn", "--output",    path("learned.tsv"),
                                                     c.option, c.value, path("in.csv")}
                          : std::vector<std::string>{command, c.option, c.value, path("in"), path("out")};
    const auto result = run(args);
    EXPECT_EQ(result.status, 2) << c.option << " " << c.value << ": " << result.err;
    EXPECT_NE(result.err.find(c.option), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(m_dir / "learned.tsv"));
  }
}

TEST_F(record_options, record_fields_are_field_subfield_pairs_and_the_number_a_data_field) {
  const std::string pairs = "--name takes field/subfield pairs such as 701a,711a,200f\n";
  const std::string one = " takes one data field and subfield such as 905e\n";
  const struct {
    const char* command;
    const char* option;
    const char* value;
    std::string said;
  } cases[] = {
      {"marc", "--name", "7", "zzh: marc: " + pairs},
      {"marc", "--name", "701a,7", "zzh: marc: " + pairs},
      {"marc", "--into", "001a", "zzh: marc: --into" + one},
      {"marc", "--into", "9", "zzh: marc: --into" + one},
      {"learn", "--name", "7", "zzh: table learn: " + pairs},
      {"learn", "--number", "005x", "zzh: table learn: --number" + one},
      {"learn", "--number", "90", "zzh: table learn: --number" + one},
  };
  for (const auto& c : cases) {
    const std::string command = c.command;
    const auto args = command == "learn"
                          ? std::vector<std::string>{"table",  "learn", "--output", path("learned.tsv"),
                                                     c.option, c.value, path("in.mrc")}
                          : std::vector<std::string>{command, c.option, c.value, path("in"), path("out")};
    const auto result = run(args);
    EXPECT_EQ(result.status, 2) << c.option << " " << c.value << ": " << result.err;
    EXPECT_EQ(result.err, c.said) << c.option << " " << c.value;
  }
}

}  // namespace
}  // namespace zzh::test
