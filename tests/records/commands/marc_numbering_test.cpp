// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/commands/marc_numbering.h"

#include <gtest/gtest.h>

#include <sstream>

#include "records/formats/iso2709_reader.h"
#include "records/formats/marc_reader.h"
#include "tests/records/commands/records_fixture.h"

namespace zzh::test {
namespace {

// 1 gets a new 905; 2 a $e between $d and nothing, from its pinyin; 3 has no name; 4 keeps its
// number; 5 takes its name from 200$f since 701$a is romanised; 6 has a hint that names no reading.
std::vector<fixture_record> cnmarc_records() {
  // Tests pick these records by index and pair them with parallel lists of expected 905s, so their
  // order and number are part of the contract: [0] is numbered, [1] has a matching hint, [2] has
  // no name, [3] already holds a number. A record added in the middle shifts the expected counts
  // and the positions named in the messages.
  return {
      {{"001", "", {}, "r1"},
       {"200", "1 ", {{"a", "书名"}, {"f", "张三著"}}},
       {"701", " 0", {{"a", "张三"}}}},
      {{"001", "", {}, "r2"},
       {"701", " 0", {{"a", "翟三"}, {"9", "zhai san"}}},
       {"905", "  ", {{"a", "LIB"}, {"d", "I247"}}}},
      {{"001", "", {}, "r3"}, {"200", "1 ", {{"a", "Title only"}}}},
      {{"001", "", {}, "r4"}, {"701", " 0", {{"a", "曾国"}}}, {"905", "  ", {{"a", "LIB"}, {"e", "OLD1"}}}},
      {{"001", "", {}, "r5"},
       {"200", "1 ", {{"a", "集"}, {"f", "欧阳修"}}},
       {"701", " 0", {{"a", "Ouyang Xiu"}}}},
      {{"001", "", {}, "r6"},
       {"701", " 0", {{"a", "翟明"}, {"9", "zhao ming"}}},
       {"801", " 0", {{"a", "CN"}}}},
  };
}

// Decodes the bytes with the reader for the given format and encoding, so two files in different
// encodings or formats can be compared field by field as text.
std::vector<marc_record> read_all(const std::string& bytes, marc_format format, const std::string& encoding) {
  const auto reader = open_marc_reader(bytes, format, encoding);
  std::vector<marc_record> records;
  marc_record record;
  while (reader->next(record)) records.push_back(record);
  // next() returns false at the end of the input and on a failure alike, so failed() has to tell
  // them apart. EXPECT is used since gtest's ASSERT macros need a function that returns void.
  EXPECT_FALSE(reader->failed()) << reader->error();
  // Drops the source bytes and the bytes between records; what stays is the parsed content, which
  // is what the callers compare.
  for (auto& r : records) r.raw = {}, r.gap = {};
  return records;
}

// Flattens a field to code and data pairs, keeping order and repeated codes, so that one EXPECT_EQ
// compares the whole field and prints it on failure.
std::vector<std::pair<std::string, std::string>> subfields_of(const marc_field& field) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& s : field.subfields) pairs.emplace_back(s.code, s.data);
  return pairs;
}

// Every field but the 905s equal to the input's; the 905s as expected (empty: none).
void expect_record(const marc_record& in, const marc_record& out,
                   const std::vector<std::vector<std::pair<std::string, std::string>>>& want_905,
                   const std::string& case_name) {
  // Holds pointers into the two records, which outlive the call. Taking the 905s out first lets
  // the other fields be matched by index even when the output has gained a 905 among them; where
  // that 905 stands is therefore not checked here.
  std::vector<const marc_field*> in_fields, out_fields;
  std::vector<std::vector<std::pair<std::string, std::string>>> field_905;
  for (const auto& f : in.fields)
    if (f.tag != "905") in_fields.push_back(&f);
  for (const auto& f : out.fields) {
    if (f.tag == "905")
      field_905.push_back(subfields_of(f));
    else
      out_fields.push_back(&f);
  }
  // Stops before the loop could index past the shorter list. ASSERT leaves this helper only, and
  // the calling test goes on with its next record.
  ASSERT_EQ(in_fields.size(), out_fields.size()) << case_name << " record " << in.position;
  for (std::size_t i = 0; i < in_fields.size(); ++i) {
    EXPECT_EQ(in_fields[i]->tag, out_fields[i]->tag) << case_name;
    EXPECT_EQ(in_fields[i]->data, out_fields[i]->data) << case_name;
    EXPECT_EQ(in_fields[i]->indicators, out_fields[i]->indicators) << case_name;
    EXPECT_EQ(subfields_of(*in_fields[i]), subfields_of(*out_fields[i]))
        << case_name << " record " << in.position;
  }
  // Compares the 905s in file order, subfield by subfield, so a number put in the wrong place
  // within the field fails as surely as a wrong number.
  EXPECT_EQ(field_905, want_905) << case_name << " record " << in.position;
}

TEST(marc_numbering, every_format_and_character_set_numbers_the_same_and_keeps_the_rest) {
  session session(hint_tables());
  // Expected numbers are computed from the same session and tables as the run, not written out, so
  // the test is about which name and reading the run chose for each record.
  const std::string zhang = window_number(session, "张三", "");
  const std::string zhai = window_number(session, "翟三", "zhai2");
  const std::string ouyang = window_number(session, "欧阳修", "");
  // Computed without a reading: the hint "zhao ming" of record 6 matches no reading of 翟, so the
  // run must give the number the name has with no hint at all.
  const std::string di = window_number(session, "翟明", "");
  // If both readings of 翟 gave the same number, record 2 would pass even with its pinyin ignored.
  ASSERT_NE(zhai, window_number(session, "翟三", "di2"));
  ASSERT_FALSE(zhang.empty() || ouyang.empty() || di.empty());
  // One entry per input record, in order, each a list of 905 fields. The empty entry is record 3,
  // which has no name and must not gain a field; record 4 keeps OLD1.
  const std::vector<std::vector<std::vector<std::pair<std::string, std::string>>>> want = {
      {{{"e", zhang}}},
      {{{"a", "LIB"}, {"d", "I247"}, {"e", zhai}}},
      {},
      {{{"a", "LIB"}, {"e", "OLD1"}}},
      {{{"e", ouyang}}},
      {{{"e", di}}},
  };
  // in_mode and in_enc say how the fixture is written, to and to_enc what the run must produce.
  // The last three rows change the format or the encoding on the way.
  const struct {
    const char* name;
    int in_mode;
    const char* in_enc;
    marc_format to;
    const char* to_enc;
  } cases[] = {
      {"iso2709 utf-8", YAZ_MARC_ISO2709, "utf-8", marc_format::iso2709, "utf-8"},
      {"iso2709 gbk", YAZ_MARC_ISO2709, "gbk", marc_format::iso2709, "gbk"},
      {"iso2709 gb18030", YAZ_MARC_ISO2709, "gb18030", marc_format::iso2709, "gb18030"},
      {"marcxml", YAZ_MARC_MARCXML, "utf-8", marc_format::marcxml, "utf-8"},
      {"iso2709 to marcxml", YAZ_MARC_ISO2709, "utf-8", marc_format::marcxml, "utf-8"},
      {"marcxml to iso2709", YAZ_MARC_MARCXML, "utf-8", marc_format::iso2709, "utf-8"},
      {"iso2709 gbk to utf-8", YAZ_MARC_ISO2709, "gbk", marc_format::iso2709, "utf-8"},
  };
  for (const auto& c : cases) {
    const std::string in = yaz_records(cnmarc_records(), c.in_mode, c.in_enc);
    // Needed for reading the fixture back. The run itself gets no option that names the input's
    // format.
    const marc_format in_format = c.in_mode == YAZ_MARC_MARCXML ? marc_format::marcxml : marc_format::iso2709;
    marc_options options;
    options.encoding = c.in_enc;
    options.to = c.to;
    options.to_encoding = c.to_enc;
    std::string out;
    std::ostringstream report;
    batch_report names{nullptr};
    // The null after the session means no batch readings, so a record's own pinyin is the only
    // source of a hint here.
    const marc_run run = number_marc(in, options, session, nullptr, out, lines_into(report), names);
    ASSERT_FALSE(run.failed) << c.name << ": " << run.error;
    // Numbered, kept and without name add up to the records read: 4 + 1 + 1 = 6. An unmatched hint
    // is counted on top of that, since record 6 is still numbered.
    EXPECT_EQ(run.counts.read, 6) << c.name;
    EXPECT_EQ(run.counts.numbered, 4) << c.name;
    EXPECT_EQ(run.counts.kept, 1) << c.name;
    EXPECT_EQ(run.counts.without_name, 1) << c.name;
    EXPECT_EQ(run.counts.hint_unmatched, 1) << c.name;
    EXPECT_EQ(run.counts.defaulted, 1) << c.name;
    EXPECT_NE(report.str().find("record 6"), std::string::npos) << c.name << report.str();
    EXPECT_NE(report.str().find("record 3"), std::string::npos) << c.name << report.str();
    EXPECT_NE(report.str().find(": the reading hint \"zhao ming\" names none of the readings of 翟 ("),
              std::string::npos)
        << c.name << report.str();
    // The run reports items; the program's prefix is the front end's.
    EXPECT_EQ(report.str().find("zzh:"), std::string::npos) << c.name << report.str();
    // Input and output are each decoded in their own encoding, so the GBK to UTF-8 row compares
    // equal text although the bytes differ.
    const auto before = read_all(in, in_format, c.in_enc);
    const auto after = read_all(out, c.to, c.to_enc);
    ASSERT_EQ(after.size(), 6u) << c.name;
    for (std::size_t i = 0; i < 6; ++i) expect_record(before[i], after[i], want[i], c.name);
  }
}

// A copy of the input with only the number's bytes between: what stays must be byte for byte.
TEST(marc_numbering, same_format_output_changes_only_the_number_bytes) {
  session session(hint_tables());
  // The two records are the one without a name and the one whose number is kept, so no edit is due
  // in either format and the output must equal the input.
  for (const int mode : {YAZ_MARC_ISO2709, YAZ_MARC_MARCXML}) {
    // Without a name nothing changes at all.
    const std::string plain = yaz_records({cnmarc_records()[2], cnmarc_records()[3]}, mode);
    std::string out;
    std::ostringstream report;
    batch_report names{nullptr};
    number_marc(plain, {}, session, nullptr, out, lines_into(report), names);
    EXPECT_EQ(out, plain) << mode;
  }
  // Record 2 gains "\x1F" "e" + number in its 905: the bytes around are the input's, and only the
  // lengths and positions in the leader and directory move.
  const std::string in = yaz_records({cnmarc_records()[1]}, YAZ_MARC_ISO2709);
  std::string out;
  std::ostringstream report;
  batch_report names{nullptr};
  number_marc(in, {}, session, nullptr, out, lines_into(report), names);
  const std::string number = window_number(session, "翟三", "zhai2");
  // The literal is split because a hex escape takes in every hex digit that follows: in "\x1Fe"
  // the e would become part of the escape.
  const std::string added =
      "\x1F"
      "e" +
      number;
  // The record grows by the subfield delimiter, the code e and the number, and by nothing else.
  ASSERT_EQ(out.size(), in.size() + added.size());
  // The offset just past the data of $d, where the new subfield goes. It holds for both strings,
  // as nothing before it changes length.
  const auto at = in.rfind("I247") + 4;
  EXPECT_EQ(out.substr(at, added.size()), added);
  // The first 0x1E ends the directory. From there to the insertion point the field data must be
  // the same; the directory itself is left out of the comparison because the length of the 905
  // changes in it.
  const std::size_t directory_end = in.find('\x1E');
  EXPECT_EQ(out.substr(directory_end, at - directory_end), in.substr(directory_end, at - directory_end));
  EXPECT_EQ(out.substr(at + added.size()), in.substr(at));
  // Leader bytes 5 to 11 lie between the record length (0 to 4) and the base address (12 to 16),
  // so they must stay as they were.
  EXPECT_EQ(out.substr(5, 7), in.substr(5, 7));
}

TEST(marc_numbering, damaged_records_are_copied_and_unreadable_ones_stop_the_run) {
  session session(hint_tables());
  const std::string good = yaz_records({cnmarc_records()[0]}, YAZ_MARC_ISO2709);
  // The first directory entry's length points past the record: YAZ reads it with a remark.
  std::string damaged = good;
  // The leader takes 24 bytes, and a directory entry is a 3-digit tag, a 4-digit length and a
  // 5-digit start. Offset 24 + 3 is thus the length in the first entry, and replacing 4 bytes with
  // 4 keeps the size of the record.
  damaged.replace(24 + 3, 4, "9999");
  std::string out;
  std::ostringstream report;
  batch_report names{nullptr};
  // The damaged record stands between two good ones to show that the run goes on after it: both
  // good ones are numbered, and the damaged one is found in the output byte for byte.
  marc_run run = number_marc(good + damaged + good, {}, session, nullptr, out, lines_into(report), names);
  ASSERT_FALSE(run.failed) << run.error;
  EXPECT_EQ(run.counts.damaged, 1);
  EXPECT_EQ(run.counts.numbered, 2);
  EXPECT_NE(out.find(damaged), std::string::npos);
  EXPECT_NE(report.str().find("record 2 at byte " + std::to_string(good.size())), std::string::npos)
      << report.str();
  // A record cut short cannot be read, and nothing after it can be found.
  run = number_marc(good + good.substr(0, 40), {}, session, nullptr, out, lines_into(report), names);
  // The 40 bytes hold the leader, the first 12-byte entry and 4 bytes of the second, so the length
  // stated in the leader runs past the end of the input. The failure comes back in the result,
  // with a message naming the record.
  EXPECT_TRUE(run.failed);
  EXPECT_NE(run.error.find("record 2"), std::string::npos) << run.error;
  run = number_marc("<collection><record>", {}, session, nullptr, out, lines_into(report), names);
  EXPECT_TRUE(run.failed);
}

// The directory parser reads a regular record as YAZ does, and hands every hostile one to YAZ, so
// that a record is readable, damaged (with YAZ's remark) or has its fields exactly as YAZ says.
TEST(marc_numbering, hostile_records_are_read_as_yaz_reads_them) {
  const std::string good = yaz_records({cnmarc_records()[1]}, YAZ_MARC_ISO2709);
  // Leader bytes 12 to 16 hold the base address, the offset at which the field data begins; base -
  // 1 is therefore the terminator of the directory.
  const std::size_t base = std::stoul(good.substr(12, 5));
  const struct {
    const char* name;
    std::size_t at;
    // Overwrites as many bytes as it holds, so the record keeps its size; an empty string leaves
    // it as it is. The zero byte is built with a count because a "\0" literal would convert to an
    // empty string.
    std::string bytes;  // written over the record from at
  } cases[] = {
      {"as written", 0, ""},
      {"length past the end", 24 + 3, "9999"},
      {"start past the end", 24 + 7, "99999"},
      {"zero-length entry", 24 + 3, "0000"},
      {"directory that does not end", base - 1, "0"},
      {"base address off the directory", 12, "00030"},
      {"field without its terminator", base + 14, "X"},
      {"bad indicator", base + 15, "\x1E"},
      {"zero byte in a subfield", base + 20, std::string(1, '\0')},
      {"identifier length 3", 11, "3"},
      {"non-digit leader length", 0, "x"},
  };
  for (const auto& c : cases) {
    std::string raw = good;
    raw.replace(c.at, c.bytes.size(), c.bytes);
    marc_record ours, yaz;
    // Both readings start from the same bytes but fill separate records, so neither can take over
    // fields or a damage remark from the other.
    ours.raw = yaz.raw = raw;
    marc_iso2709_parser parser("utf-8");
    const bool ours_read = parser.parse(ours);
    const bool yaz_read = parser.parse_with_yaz(yaz);
    // Whether the record can be read at all must agree first; then the damage flag, its remark and
    // each field are compared, on unreadable records too.
    ASSERT_EQ(ours_read, yaz_read) << c.name;
    EXPECT_EQ(ours.damaged, yaz.damaged) << c.name;
    EXPECT_EQ(ours.damage, yaz.damage) << c.name;
    ASSERT_EQ(ours.fields.size(), yaz.fields.size()) << c.name;
    for (std::size_t i = 0; i < ours.fields.size(); ++i) {
      EXPECT_EQ(ours.fields[i].tag, yaz.fields[i].tag) << c.name;
      EXPECT_EQ(ours.fields[i].indicators, yaz.fields[i].indicators) << c.name;
      EXPECT_EQ(ours.fields[i].data, yaz.fields[i].data) << c.name;
      EXPECT_EQ(subfields_of(ours.fields[i]), subfields_of(yaz.fields[i])) << c.name;
    }
    // Two readings that agree could still both be wrong, so two cases are pinned to fixed results:
    // the overlong entry must be marked damaged, and the untouched record must be undamaged with
    // its three fields.
    if (std::string_view(c.name) == "length past the end") {
      EXPECT_TRUE(ours.damaged);
    }
    if (std::string_view(c.name) == "as written") {
      EXPECT_FALSE(ours.damaged);
      EXPECT_EQ(ours.fields.size(), 3u);
    }
  }
}

TEST(marc_numbering, overwrite_replaces_and_check_lists_only_wrong_numbers) {
  session session(hint_tables());
  const std::string zeng = window_number(session, "曾国", "");
  std::vector<fixture_record> records = cnmarc_records();
  // A seventh record that already holds the right number, so that the check has one number to pass
  // and one, OLD1 in record 4, to report.
  records.push_back({{"001", "", {}, "r7"}, {"701", " 0", {{"a", "曾国"}}}, {"905", "  ", {{"e", zeng}}}});
  const std::string in = yaz_records(records, YAZ_MARC_ISO2709);
  std::ostringstream report;
  batch_report names{nullptr};
  const marc_run check = check_marc(in, {}, session, nullptr, lines_into(report), names);
  // Two records hold a number to compare, r4 and r7. The 905 of r2 has no $e, so it is not among
  // those checked.
  EXPECT_EQ(check.checked, 2);
  ASSERT_EQ(check.differences.size(), 1u);
  // Positions count from 1, so this is r4, which has index 3 in the vector.
  EXPECT_EQ(check.differences[0].position, 4u);
  EXPECT_EQ(check.differences[0].control_number, "r4");
  EXPECT_EQ(check.differences[0].existing, "OLD1");
  EXPECT_EQ(check.differences[0].computed, zeng);
  // 曾 has no hint in this record, so the computed number rests on a default reading, and the
  // difference carries that along.
  EXPECT_TRUE(check.differences[0].defaulted);

  marc_options options;
  options.overwrite = true;
  std::string out;
  const marc_run run = number_marc(in, options, session, nullptr, out, lines_into(report), names);
  EXPECT_EQ(run.counts.kept, 0);
  // The four records numbered by default plus r4 and r7, whose numbers are now replaced; r3 still
  // has no name, which makes up the seven.
  EXPECT_EQ(run.counts.numbered, 6);
  const auto after = read_all(out, marc_format::iso2709, "utf-8");
  // In r4 the 905 is the last field and $e its last subfield, so the two back() calls reach the
  // number.
  EXPECT_EQ(after[3].fields.back().subfields.back().data, zeng);
}

TEST(marc_numbering, marc21_defaults_and_batch_readings) {
  session session(hint_tables());
  const std::string in = yaz_records(
      {{{"001", "", {}, "m1"}, {"100", "1 ", {{"a", "翟三"}}}, {"245", "10", {{"a", "T"}, {"c", "张三"}}}},
       {{"001", "", {}, "m2"}, {"245", "10", {{"a", "T"}, {"c", "曾国"}}}}},
      YAZ_MARC_ISO2709);
  // One reading is given with spaces and without a tone, the other with a tone and no spaces;
  // add() must accept both forms, and "zhai" must lead to the number of zhai2.
  reading_hints hints;
  std::string error;
  ASSERT_TRUE(hints.add("翟 = zhai", error));
  ASSERT_TRUE(hints.add("曾=ceng2", error));
  std::string out;
  std::ostringstream report;
  batch_report names{nullptr};
  // The first record has names in 100$a and 245$c, and the one in 100 must win; the second has
  // only 245$c to go by.
  const marc_run run = number_marc(in, marc_options::marc21(), session, &hints, out, lines_into(report), names);
  EXPECT_EQ(run.counts.numbered, 2);
  // A reading settled by the batch is not a default, although neither record carries any pinyin.
  EXPECT_EQ(run.counts.defaulted, 0);
  const auto after = read_all(out, marc_format::iso2709, "utf-8");
  ASSERT_EQ(after.size(), 2u);
  // With the MARC 21 options the number goes to 090$b. A record without it gives an empty string,
  // which then fails the comparison.
  const auto number_in_090 = [](const marc_record& r) {
    for (const auto& f : r.fields)
      if (f.tag == "090" && f.subfield("b")) return f.subfield("b")->data;
    return std::string();
  };
  EXPECT_EQ(number_in_090(after[0]), window_number(session, "翟三", "zhai2"));
  EXPECT_EQ(number_in_090(after[1]), window_number(session, "曾国", "ceng2"));
  EXPECT_EQ(after[0].fields[1].tag, "090");  // in tag order, after 001
}

// Every holdings field gets the number (one lacks $e, one has it empty); the fields after them in
// the data area move and stay readable.
TEST(marc_numbering, every_holdings_field_gets_the_number) {
  session session(hint_tables());
  // In the first 905 the new $e must go between $a and $f; in the second the empty $e must be
  // filled, not joined by another. The 999 shows whether fields behind the changed ones can still
  // be found.
  const std::string in = yaz_records({{{"001", "", {}, "h"},
                                       {"701", " 0", {{"a", "张三"}}},
                                       {"905", "  ", {{"a", "A"}, {"f", "1"}}},
                                       {"905", "  ", {{"a", "B"}, {"e", ""}}},
                                       {"999", "  ", {{"a", "tail"}}}}},
                                     YAZ_MARC_ISO2709);
  std::string out;
  std::ostringstream report;
  batch_report names{nullptr};
  number_marc(in, {}, session, nullptr, out, lines_into(report), names);
  const std::string number = window_number(session, "张三", "");
  const auto after = read_all(out, marc_format::iso2709, "utf-8");
  ASSERT_EQ(after.size(), 1u);
  // A wrong length or start in the rewritten directory would show up as damage when the output is
  // read back.
  ASSERT_FALSE(after[0].damaged) << after[0].damage;
  const std::vector<std::vector<std::pair<std::string, std::string>>> want = {
      {{"a", "A"}, {"e", number}, {"f", "1"}}, {{"a", "B"}, {"e", number}}};
  expect_record(read_all(in, marc_format::iso2709, "utf-8")[0], after[0], want, "two 905");
}

// Many records on several threads give the same bytes and messages as one thread.
TEST(marc_numbering, threads_change_nothing_in_the_output) {
  session session(hint_tables());
  std::vector<fixture_record> records;
  // Cycles through the six fixtures, so numbered, kept and nameless records, and the messages
  // about them, recur all through the input.
  for (int i = 0; i < 500; ++i) records.push_back(cnmarc_records()[static_cast<std::size_t>(i) % 6]);
  const std::string in = yaz_records(records, YAZ_MARC_ISO2709);
  std::string outs[2], reports[2];
  const std::size_t jobs[2] = {1, 4};
  for (int k = 0; k < 2; ++k) {
    marc_options options;
    options.jobs = jobs[k];
    std::ostringstream report;
    // Messages about names go to the same stream as the lines about records, so the comparison
    // covers the order in which the two kinds are mixed, not just their text.
    batch_report names([&report](const std::u16string& m) { report << u16_to_utf8(m) << '\n'; });
    const marc_run run = number_marc(in, options, session, nullptr, outs[k], lines_into(report), names);
    EXPECT_EQ(run.counts.read, 500);
    // The summary is added so that the counts are compared between the two runs as well.
    reports[k] = report.str() + marc_summary(run.counts);
  }
  EXPECT_EQ(outs[0], outs[1]);
  EXPECT_EQ(reports[0], reports[1]);
}

// A stream that cannot be wound back, as a pipe.
class one_way_stream : public std::istream {
 public:
  explicit one_way_stream(std::string bytes) : std::istream(&m_buffer), m_buffer(std::move(bytes)) {}

 private:
  // Sets up a get area and overrides nothing. The seek functions of std::streambuf fail by
  // default, which is what makes the stream one-way; an override of seekoff or seekpos would
  // defeat the class.
  struct buffer : std::streambuf {
    explicit buffer(std::string bytes) : data(std::move(bytes)) {
      // The get area points into this object's own string, so the string must not be changed or
      // moved once it is set. When it is used up, the default underflow() reports the end of the
      // stream.
      setg(data.data(), data.data(), data.data() + data.size());
    }
    std::string data;
  } m_buffer;
};

// Read from a stream that cannot be wound back, a window at a time (records across the reader's
// blocks, gaps between them, a damaged one), the run writes what it writes from the file in memory,
// on one thread or several; MARCXML too.
TEST(marc_numbering, a_stream_gives_the_bytes_of_the_file_in_memory) {
  session numbering(hint_tables());
  std::string damaged = yaz_records({cnmarc_records()[0]}, YAZ_MARC_ISO2709);
  damaged.replace(24 + 3, 4, "9999");
  std::string in;
  // Adds records until the input holds at least 5 * 2^18 = 1,310,720 bytes.
  for (std::size_t i = 0; in.size() < (5u << 18); ++i) {
    in += yaz_records({cnmarc_records()[i % 6]}, YAZ_MARC_ISO2709);
    // Line ends between records belong to no record and must come through unchanged, starting with
    // one after the first record.
    if (i % 7 == 0) in += "\r\n";
    // Reached only while the records average less than about 436 bytes, as 3,001 of them must fit
    // before the size limit ends the loop. The check below that one record is damaged would catch
    // fixtures that have grown too long.
    if (i == 3000) in += damaged;
  }
  in += "\n";
  std::string memory, memory_report;
  {
    std::ostringstream report;
    batch_report names{nullptr};
    // The run over the string in memory is the reference; its bytes, messages and counts are what
    // the stream runs must repeat.
    const marc_run run = number_marc(in, {}, numbering, nullptr, memory, lines_into(report), names);
    ASSERT_FALSE(run.failed) << run.error;
    ASSERT_EQ(run.counts.damaged, 1);
    memory_report = report.str() + marc_summary(run.counts);
  }
  for (const std::size_t jobs : {1, 4}) {
    marc_options options;
    options.jobs = jobs;
    // Made anew for each pass, since a stream that has been read cannot be wound back for the
    // next.
    one_way_stream input(in);
    std::ostringstream output, report;
    batch_report names{nullptr};
    const marc_run run = number_marc(input, in.size(), options, numbering, nullptr, output, lines_into(report), names);
    ASSERT_FALSE(run.failed) << run.error;
    EXPECT_EQ(output.str(), memory) << jobs;
    EXPECT_EQ(report.str() + marc_summary(run.counts), memory_report) << jobs;
  }
  // MARCXML, read whole from the stream, edited in place as in memory.
  const std::string xml = "\n  " + yaz_records(cnmarc_records(), YAZ_MARC_MARCXML);
  std::string xml_memory;
  std::ostringstream report;
  batch_report names{nullptr};
  number_marc(xml, {}, numbering, nullptr, xml_memory, lines_into(report), names);
  one_way_stream xml_input(xml);
  std::ostringstream xml_output;
  const marc_run run = number_marc(xml_input, xml.size(), {}, numbering, nullptr, xml_output, lines_into(report), names);
  ASSERT_FALSE(run.failed) << run.error;
  // Equal output alone would also hold if both runs had left the document unnumbered; the count
  // rules that out.
  EXPECT_EQ(run.counts.numbered, 4);
  EXPECT_EQ(xml_output.str(), xml_memory);
}

// CNMARC's 200$9 is the title's pinyin: a name taken from 200$f gets no hint from it, unless
// --pinyin names it.
TEST(marc_numbering, the_title_pinyin_is_no_reading_hint) {
  session session(hint_tables());
  const std::string in =
      yaz_records({{{"200", "1 ", {{"a", "书"}, {"f", "翟三"}, {"9", "zhai shu"}}}}}, YAZ_MARC_ISO2709);
  // Only whether pinyin is empty matters to the run: a non-empty value sets the tag to "200", and
  // the text serves as the label on failure. reading is what the expected number is computed with.
  const struct {
    const char* pinyin;
    const char* reading;
  } cases[] = {{"", ""}, {"2009", "zhai2"}};
  for (const auto& c : cases) {
    marc_options options;
    if (*c.pinyin) options.pinyin_tag = "200";
    std::string out;
    std::ostringstream report;
    batch_report names{nullptr};
    const marc_run run = number_marc(in, options, session, nullptr, out, lines_into(report), names);
    // Zero in both cases: without the option the title's pinyin is not tried as a hint, and with
    // it "zhai shu" begins with a reading that 翟 has.
    EXPECT_EQ(run.counts.hint_unmatched, 0) << c.pinyin;
    const auto after = read_all(out, marc_format::iso2709, "utf-8");
    ASSERT_EQ(after.size(), 1u);
    // The input has no 905, so the new one comes after the 200 and is the last field, with the
    // number as its last subfield.
    EXPECT_EQ(after[0].fields.back().subfields.back().data, window_number(session, "翟三", c.reading))
        << c.pinyin;
  }
}

TEST(marc_numbering, gbk_records_read_as_utf8_get_a_hint) {
  session session(hint_tables());
  // The default options are used on GBK bytes: no encoding is named, so no name is recognised and
  // both records must be copied as they are.
  const std::string in = yaz_records({cnmarc_records()[0], cnmarc_records()[1]}, YAZ_MARC_ISO2709, "gbk");
  std::string out;
  std::ostringstream report;
  batch_report names{nullptr};
  const marc_run run = number_marc(in, {}, session, nullptr, out, lines_into(report), names);
  EXPECT_EQ(run.counts.without_name, 2);
  EXPECT_EQ(out, in);
  const std::string report_text = report.str();
  const auto hint = report_text.find("--encoding gbk");
  EXPECT_NE(hint, std::string::npos) << report_text;
  // Searches on from just past the first hit. Had there been none, npos + 1 wraps to 0 and the
  // search simply covers the whole text again.
  EXPECT_EQ(report_text.find("--encoding gbk", hint + 1), std::string::npos) << "once only\n" << report_text;
}

}  // namespace
}  // namespace zzh::test
