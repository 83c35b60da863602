// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

#include "records/marc_numbering.h"

#include <gtest/gtest.h>

#include <sstream>

#include "records/marc_reader.h"
#include "tests/records/records_fixture.h"

namespace zzh::test {
namespace {

// 1 gets a new 905; 2 a $e between $d and nothing, from its pinyin; 3 has no name; 4 keeps its
// number; 5 takes its name from 200$f since 701$a is romanised; 6 has a hint that names no reading.
std::vector<fixture_record> cnmarc_records() {
  // The tests pick these records by index and by count, so their order is part of the fixture: [0]
  // gains a 905, [1] has $d as the last subfield of its last field, [2] has no name, [3] already
  // holds a number. Messages and positions count from 1, so index 3 is "record 4".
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

// Parses a whole file back into records, so that outputs in different formats and encodings can be
// compared field by field. raw and gap are emptied, which leaves the callers with parsed content
// to compare.
std::vector<marc_record> read_all(const std::string& as_bytes, marc_format format,
                                  const std::string& as_encoding) {
  marc_reader lo_reader(as_bytes, format, as_encoding);
  std::vector<marc_record> lo_records;
  marc_record lo_record;
  while (lo_reader.next(lo_record)) lo_records.push_back(lo_record);
  // The loop ends when next() returns false, which alone does not tell a finished input from a
  // failed one, hence the check here. It is an EXPECT because gtest's ASSERT macros need a
  // function returning void.
  EXPECT_FALSE(lo_reader.failed()) << lo_reader.error();
  for (auto& r : lo_records) r.raw = {}, r.gap = {};
  return lo_records;
}

// Turns subfields into plain pairs that compare with ==. Order and repeated codes are kept, so a
// subfield added in another place or added twice shows as a difference.
std::vector<std::pair<std::string, std::string>> subfields_of(const marc_field& field) {
  std::vector<std::pair<std::string, std::string>> lo;
  for (const auto& s : field.subfields) lo.emplace_back(s.code, s.data);
  return lo;
}

// Every field but the 905s equal to the input's; the 905s as expected (empty: none).
void expect_record(const marc_record& as_in, const marc_record& as_out,
                   const std::vector<std::vector<std::pair<std::string, std::string>>>& want_905,
                   const std::string& as_case) {
  // The pointers refer to fields inside as_in and as_out, so both records must outlive the call.
  // Taking the 905s out of both sides lets the rest be paired by index whether a 905 was added or
  // was there before.
  std::vector<const marc_field*> lo_in, lo_out;
  std::vector<std::vector<std::pair<std::string, std::string>>> lo_905;
  for (const auto& f : as_in.fields)
    if (f.tag != "905") lo_in.push_back(&f);
  for (const auto& f : as_out.fields) {
    if (f.tag == "905")
      lo_905.push_back(subfields_of(f));
    else
      lo_out.push_back(&f);
  }
  // The loop below indexes both lists with one counter, so their sizes must agree first. A failed
  // ASSERT leaves this helper only; the calling test goes on with its next record.
  ASSERT_EQ(lo_in.size(), lo_out.size()) << as_case << " record " << as_in.position;
  for (std::size_t i = 0; i < lo_in.size(); ++i) {
    EXPECT_EQ(lo_in[i]->tag, lo_out[i]->tag) << as_case;
    EXPECT_EQ(lo_in[i]->data, lo_out[i]->data) << as_case;
    EXPECT_EQ(lo_in[i]->indicators, lo_out[i]->indicators) << as_case;
    EXPECT_EQ(subfields_of(*lo_in[i]), subfields_of(*lo_out[i])) << as_case << " record " << as_in.position;
  }
  // The 905s are compared as whole lists, so a missing, extra or reordered field fails, as does a
  // subfield out of place. Their indicators are not part of the comparison.
  EXPECT_EQ(lo_905, want_905) << as_case << " record " << as_in.position;
}

// The expected numbers come from window_number on the same session, not from literals, so the test
// holds batch numbering to the answer given for a single name. Each case then builds the six
// records in one format and encoding, numbers them, and reads input and output back for
// comparison.
TEST(marc_numbering, every_format_and_character_set_numbers_the_same_and_keeps_the_rest) {
  session lo_session(hint_tables());
  const std::string ls_zhang = window_number(lo_session, "张三", "");
  const std::string ls_zhai = window_number(lo_session, "翟三", "zhai2");
  const std::string ls_ouyang = window_number(lo_session, "欧阳修", "");
  const std::string ls_di = window_number(lo_session, "翟明", "");
  // If both readings of 翟 gave one number, record 2 could not show that its $9 "zhai san" was
  // used, and the test would pass without proving it.
  ASSERT_NE(ls_zhai, window_number(lo_session, "翟三", "di2"));
  ASSERT_FALSE(ls_zhang.empty() || ls_ouyang.empty() || ls_di.empty());
  // One entry per input record, each a list of the 905s expected in it. Records 1, 5 and 6 had
  // none and get a field with $e alone; record 3 stays without a 905; record 6 expects the number
  // computed with no reading given, since "zhao" does not fit 翟.
  const std::vector<std::vector<std::vector<std::pair<std::string, std::string>>>> want = {
      {{{"e", ls_zhang}}},
      {{{"a", "LIB"}, {"d", "I247"}, {"e", ls_zhai}}},
      {},
      {{{"a", "LIB"}, {"e", "OLD1"}}},
      {{{"e", ls_ouyang}}},
      {{{"e", ls_di}}},
  };
  // in_enc both encodes the input and goes into the options as the encoding to read it in; to and
  // to_enc then read the output back. The last three rows convert format or encoding while
  // numbering.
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
    const std::string ls_in = yaz_records(cnmarc_records(), c.in_mode, c.in_enc);
    const marc_format lo_in_format =
        c.in_mode == YAZ_MARC_MARCXML ? marc_format::marcxml : marc_format::iso2709;
    marc_options lo_options;
    lo_options.encoding = c.in_enc;
    lo_options.to = c.to;
    lo_options.to_encoding = c.to_enc;
    std::string ls_out;
    std::ostringstream lo_report;
    batch_report lo_names{nullptr};
    const marc_run lo_run = number_marc(ls_in, lo_options, lo_session, nullptr, ls_out, lo_report, lo_names);
    ASSERT_FALSE(lo_run.failed) << c.name << ": " << lo_run.error;
    // Numbered (1, 2, 5, 6), kept (4) and without a name (3) add up to the 6 read. The hint and
    // default counts overlap with these: record 6 is numbered although its hint matched nothing.
    EXPECT_EQ(lo_run.counts.read, 6) << c.name;
    EXPECT_EQ(lo_run.counts.numbered, 4) << c.name;
    EXPECT_EQ(lo_run.counts.kept, 1) << c.name;
    EXPECT_EQ(lo_run.counts.without_name, 1) << c.name;
    EXPECT_EQ(lo_run.counts.hint_unmatched, 1) << c.name;
    EXPECT_EQ(lo_run.counts.defaulted, 1) << c.name;
    EXPECT_NE(lo_report.str().find("record 6"), std::string::npos) << c.name << lo_report.str();
    EXPECT_NE(lo_report.str().find("record 3"), std::string::npos) << c.name << lo_report.str();
    const auto lo_before = read_all(ls_in, lo_in_format, c.in_enc);
    const auto lo_after = read_all(ls_out, c.to, c.to_enc);
    ASSERT_EQ(lo_after.size(), 6u) << c.name;
    for (std::size_t i = 0; i < 6; ++i) expect_record(lo_before[i], lo_after[i], want[i], c.name);
  }
}

// A copy of the input with only the number's bytes between: what stays must be byte for byte.
TEST(marc_numbering, same_format_output_changes_only_the_number_bytes) {
  // The loop runs records 3 and 4 through both formats: one has no name and the other keeps its
  // number, so the output must equal the input. The second half then follows a single inserted
  // subfield through the bytes of an ISO 2709 record.
  session lo_session(hint_tables());
  for (const int li_mode : {YAZ_MARC_ISO2709, YAZ_MARC_MARCXML}) {
    // Without a name nothing changes at all.
    const std::string ls_plain = yaz_records({cnmarc_records()[2], cnmarc_records()[3]}, li_mode);
    std::string ls_out;
    std::ostringstream lo_report;
    batch_report lo_names{nullptr};
    number_marc(ls_plain, {}, lo_session, nullptr, ls_out, lo_report, lo_names);
    EXPECT_EQ(ls_out, ls_plain) << li_mode;
  }
  // Record 2 gains "\x1F" "e" + number in its 905: the bytes around are the input's, and only the
  // lengths and positions in the leader and directory move.
  const std::string ls_in = yaz_records({cnmarc_records()[1]}, YAZ_MARC_ISO2709);
  std::string ls_out;
  std::ostringstream lo_report;
  batch_report lo_names{nullptr};
  number_marc(ls_in, {}, lo_session, nullptr, ls_out, lo_report, lo_names);
  const std::string ls_number = window_number(lo_session, "翟三", "zhai2");
  // The literal is split because a hex escape takes every hex digit that follows: "\x1Fe" would be
  // read as the one value 0x1FE, not as the delimiter 0x1F and the code e.
  const std::string ls_added =
      "\x1F"
      "e" +
      ls_number;
  ASSERT_EQ(ls_out.size(), ls_in.size() + ls_added.size());
  // The offset just past $d's data, where the input has the field terminator. 905 is the last
  // field and $d its last subfield, so the new $e belongs exactly here.
  const auto li_at = ls_in.rfind("I247") + 4;
  EXPECT_EQ(ls_out.substr(li_at, ls_added.size()), ls_added);
  // The first 0x1E closes the directory. No field is added, so the directory keeps its size and
  // this offset holds in the output too; from here to li_at the bytes must match.
  const std::size_t li_directory_end = ls_in.find('\x1E');
  EXPECT_EQ(ls_out.substr(li_directory_end, li_at - li_directory_end),
            ls_in.substr(li_directory_end, li_at - li_directory_end));
  EXPECT_EQ(ls_out.substr(li_at + ls_added.size()), ls_in.substr(li_at));
  // The leader's bytes 0-4 hold the record length, which grows, and 12-16 the base address of the
  // data. The seven bytes between, 5-11, describe the record and must stay as they were.
  EXPECT_EQ(ls_out.substr(5, 7), ls_in.substr(5, 7));
}

TEST(marc_numbering, damaged_records_are_copied_and_unreadable_ones_stop_the_run) {
  session lo_session(hint_tables());
  const std::string ls_good = yaz_records({cnmarc_records()[0]}, YAZ_MARC_ISO2709);
  // The first directory entry's length points past the record: YAZ reads it with a remark.
  std::string ls_damaged = ls_good;
  // The leader is 24 bytes, and a directory entry is a tag of 3, a length of 4 and a start of 5.
  // Offset 27 is therefore the length of the first entry, the 001. The leader's record length is
  // untouched, so the record after this one can still be found.
  ls_damaged.replace(24 + 3, 4, "9999");
  std::string ls_out;
  std::ostringstream lo_report;
  batch_report lo_names{nullptr};
  marc_run lo_run =
      number_marc(ls_good + ls_damaged + ls_good, {}, lo_session, nullptr, ls_out, lo_report, lo_names);
  ASSERT_FALSE(lo_run.failed) << lo_run.error;
  EXPECT_EQ(lo_run.counts.damaged, 1);
  EXPECT_EQ(lo_run.counts.numbered, 2);
  EXPECT_NE(ls_out.find(ls_damaged), std::string::npos);
  // Records are counted from 1 and bytes from 0: the second record starts right after the first,
  // at ls_good.size().
  EXPECT_NE(lo_report.str().find("record 2 at byte " + std::to_string(ls_good.size())), std::string::npos)
      << lo_report.str();
  // A record cut short cannot be read, and nothing after it can be found.
  lo_run = number_marc(ls_good + ls_good.substr(0, 40), {}, lo_session, nullptr, ls_out, lo_report, lo_names);
  // The 40 bytes kept are the leader, one directory entry of 12 bytes and 4 bytes of the next,
  // while the leader still announces the full length.
  EXPECT_TRUE(lo_run.failed);
  EXPECT_NE(lo_run.error.find("record 2"), std::string::npos) << lo_run.error;
  lo_run = number_marc("<collection><record>", {}, lo_session, nullptr, ls_out, lo_report, lo_names);
  EXPECT_TRUE(lo_run.failed);
}

TEST(marc_numbering, overwrite_replaces_and_check_lists_only_wrong_numbers) {
  session lo_session(hint_tables());
  const std::string ls_zeng = window_number(lo_session, "曾国", "");
  std::vector<fixture_record> lo_records = cnmarc_records();
  // r7 already carries the number computed for 曾国, so the check must count it without listing it,
  // next to r4, whose OLD1 differs.
  lo_records.push_back(
      {{"001", "", {}, "r7"}, {"701", " 0", {{"a", "曾国"}}}, {"905", "  ", {{"e", ls_zeng}}}});
  const std::string ls_in = yaz_records(lo_records, YAZ_MARC_ISO2709);
  std::ostringstream lo_report;
  batch_report lo_names{nullptr};
  const marc_run lo_check = check_marc(ls_in, {}, lo_session, nullptr, lo_report, lo_names);
  // Checked are the two records with a number in $e, r4 and r7. r2 has a 905 but no $e, so there
  // is nothing to compare.
  EXPECT_EQ(lo_check.checked, 2);
  ASSERT_EQ(lo_check.differences.size(), 1u);
  EXPECT_EQ(lo_check.differences[0].position, 4u);
  EXPECT_EQ(lo_check.differences[0].control_number, "r4");
  EXPECT_EQ(lo_check.differences[0].existing, "OLD1");
  EXPECT_EQ(lo_check.differences[0].computed, ls_zeng);
  // No hint settles the reading of 曾 here, so the difference is marked as resting on the default
  // reading.
  EXPECT_TRUE(lo_check.differences[0].defaulted);

  marc_options lo_options;
  lo_options.overwrite = true;
  std::string ls_out;
  const marc_run lo_run = number_marc(ls_in, lo_options, lo_session, nullptr, ls_out, lo_report, lo_names);
  EXPECT_EQ(lo_run.counts.kept, 0);
  // Of the seven records only r3, which has no name, goes without a number; r4 and r7, kept in a
  // run without overwrite, are now numbered as well.
  EXPECT_EQ(lo_run.counts.numbered, 6);
  const auto lo_after = read_all(ls_out, marc_format::iso2709, "utf-8");
  EXPECT_EQ(lo_after[3].fields.back().subfields.back().data, ls_zeng);
}

TEST(marc_numbering, marc21_defaults_and_batch_readings) {
  session lo_session(hint_tables());
  // m1 has names in both 100$a and 245$c, and its expected number shows that 100 comes first. m2
  // has no 100, so its name must come from 245$c.
  const std::string ls_in = yaz_records(
      {{{"001", "", {}, "m1"}, {"100", "1 ", {{"a", "翟三"}}}, {"245", "10", {{"a", "T"}, {"c", "张三"}}}},
       {{"001", "", {}, "m2"}, {"245", "10", {{"a", "T"}, {"c", "曾国"}}}}},
      YAZ_MARC_ISO2709);
  reading_hints lo_hints;
  std::string ls_error;
  // One hint has spaces around the sign and no tone, the other neither spaces nor a missing tone;
  // both forms must be accepted. "zhai" is expected to give the same number as "zhai2" below.
  ASSERT_TRUE(lo_hints.add("翟 = zhai", ls_error));
  ASSERT_TRUE(lo_hints.add("曾=ceng2", ls_error));
  std::string ls_out;
  std::ostringstream lo_report;
  batch_report lo_names{nullptr};
  const marc_run lo_run =
      number_marc(ls_in, marc_options::marc21(), lo_session, &lo_hints, ls_out, lo_report, lo_names);
  EXPECT_EQ(lo_run.counts.numbered, 2);
  EXPECT_EQ(lo_run.counts.defaulted, 0);
  const auto lo_after = read_all(ls_out, marc_format::iso2709, "utf-8");
  ASSERT_EQ(lo_after.size(), 2u);
  // Takes the first 090 that has a $b and gives an empty string if there is none, so a missing
  // number fails the comparison below and no null pointer is read.
  const auto number_in_090 = [](const marc_record& r) {
    for (const auto& f : r.fields)
      if (f.tag == "090" && f.subfield("b")) return f.subfield("b")->data;
    return std::string();
  };
  EXPECT_EQ(number_in_090(lo_after[0]), window_number(lo_session, "翟三", "zhai2"));
  EXPECT_EQ(number_in_090(lo_after[1]), window_number(lo_session, "曾国", "ceng2"));
  EXPECT_EQ(lo_after[0].fields[1].tag, "090");  // in tag order, after 001
}


// Every holdings field gets the number (one lacks $e, one has it empty); the fields after them in
// the data area move and stay readable.
TEST(marc_numbering, every_holdings_field_gets_the_number) {
  session lo_session(hint_tables());
  const std::string ls_in = yaz_records({{{"001", "", {}, "h"},
                                          {"701", " 0", {{"a", "张三"}}},
                                          {"905", "  ", {{"a", "A"}, {"f", "1"}}},
                                          {"905", "  ", {{"a", "B"}, {"e", ""}}},
                                          {"999", "  ", {{"a", "tail"}}}}},
                                        YAZ_MARC_ISO2709);
  std::string ls_out;
  std::ostringstream lo_report;
  batch_report lo_names{nullptr};
  number_marc(ls_in, {}, lo_session, nullptr, ls_out, lo_report, lo_names);
  const std::string ls_number = window_number(lo_session, "张三", "");
  const auto lo_after = read_all(ls_out, marc_format::iso2709, "utf-8");
  ASSERT_EQ(lo_after.size(), 1u);
  // With a number of n bytes the first 905 grows by n + 2 (delimiter and code) and the second by
  // n, as its empty $e is already there. 999 thus starts 2n + 2 bytes later, and a directory that
  // did not follow would make the record read as damaged.
  ASSERT_FALSE(lo_after[0].damaged) << lo_after[0].damage;
  const std::vector<std::vector<std::pair<std::string, std::string>>> want = {
      {{"a", "A"}, {"e", ls_number}, {"f", "1"}}, {{"a", "B"}, {"e", ls_number}}};
  // The vector read_all returns is a temporary, but it lives until this whole statement ends, so
  // the reference to its first record stays valid during the call.
  expect_record(read_all(ls_in, marc_format::iso2709, "utf-8")[0], lo_after[0], want, "two 905");
}

// Many records on several threads give the same bytes and messages as one thread.
TEST(marc_numbering, threads_change_nothing_in_the_output) {
  session lo_session(hint_tables());
  std::vector<fixture_record> lo_records;
  // The six kinds repeat, so numbered, kept, nameless and unmatched-hint records are mixed
  // throughout: 500 is 83 rounds and 2 more.
  for (int i = 0; i < 500; ++i) lo_records.push_back(cnmarc_records()[static_cast<std::size_t>(i) % 6]);
  const std::string ls_in = yaz_records(lo_records, YAZ_MARC_ISO2709);
  std::string ls_outs[2], ls_reports[2];
  const std::size_t li_jobs[2] = {1, 4};
  for (int k = 0; k < 2; ++k) {
    marc_options lo_options;
    lo_options.jobs = li_jobs[k];
    std::ostringstream lo_report;
    // Messages about names go into the same stream as those about records, so the comparison also
    // covers the order in which the two kinds interleave. lo_report is declared first because the
    // callback holds a reference to it.
    batch_report lo_names([&lo_report](const std::u16string& m) { lo_report << u16_to_utf8(m) << '\n'; });
    const marc_run lo_run =
        number_marc(ls_in, lo_options, lo_session, nullptr, ls_outs[k], lo_report, lo_names);
    EXPECT_EQ(lo_run.counts.read, 500);
    ls_reports[k] = lo_report.str() + marc_summary(lo_run.counts);
  }
  // The two runs are compared with each other only; what the numbers themselves should be is left
  // to the tests above.
  EXPECT_EQ(ls_outs[0], ls_outs[1]);
  EXPECT_EQ(ls_reports[0], ls_reports[1]);
}


// CNMARC's 200$9 is the title's pinyin: a name taken from 200$f gets no hint from it, unless
// --pinyin names it.
TEST(marc_numbering, the_title_pinyin_is_no_reading_hint) {
  session lo_session(hint_tables());
  const std::string ls_in =
      yaz_records({{{"200", "1 ", {{"a", "书"}, {"f", "翟三"}, {"9", "zhai shu"}}}}}, YAZ_MARC_ISO2709);
  // pinyin only switches the option on and labels a failure: for "2009" the tag set below is
  // "200". reading is what window_number must be given to arrive at the same number.
  const struct {
    const char* pinyin;
    const char* reading;
  } cases[] = {{"", ""}, {"2009", "zhai2"}};
  for (const auto& c : cases) {
    marc_options lo_options;
    if (*c.pinyin) lo_options.pinyin_tag = "200";
    std::string ls_out;
    std::ostringstream lo_report;
    batch_report lo_names{nullptr};
    const marc_run lo_run = number_marc(ls_in, lo_options, lo_session, nullptr, ls_out, lo_report, lo_names);
    // Zero in both cases for different reasons: without the option "zhai shu" is not taken as a
    // hint, and with it "zhai" fits 翟.
    EXPECT_EQ(lo_run.counts.hint_unmatched, 0) << c.pinyin;
    const auto lo_after = read_all(ls_out, marc_format::iso2709, "utf-8");
    ASSERT_EQ(lo_after.size(), 1u);
    // The input has no 905, so the new one sorts after 200 as the last field, with $e as its last
    // subfield.
    EXPECT_EQ(lo_after[0].fields.back().subfields.back().data, window_number(lo_session, "翟三", c.reading))
        << c.pinyin;
  }
}


TEST(marc_numbering, gbk_records_read_as_utf8_get_a_hint) {
  session lo_session(hint_tables());
  const std::string ls_in = yaz_records({cnmarc_records()[0], cnmarc_records()[1]}, YAZ_MARC_ISO2709, "gbk");
  std::string ls_out;
  std::ostringstream lo_report;
  batch_report lo_names{nullptr};
  const marc_run lo_run = number_marc(ls_in, {}, lo_session, nullptr, ls_out, lo_report, lo_names);
  // Both records do have names, but their GBK bytes are not readable as UTF-8, so they count as
  // nameless and are copied unchanged.
  EXPECT_EQ(lo_run.counts.without_name, 2);
  EXPECT_EQ(ls_out, ls_in);
  const std::string ls_report = lo_report.str();
  const auto li_hint = ls_report.find("--encoding gbk");
  EXPECT_NE(li_hint, std::string::npos) << ls_report;
  // Two records meet the same trouble, yet the advice may appear once per run; the second search
  // starts one past the first find.
  EXPECT_EQ(ls_report.find("--encoding gbk", li_hint + 1), std::string::npos) << "once only\n" << ls_report;
}

}  // namespace
}  // namespace zzh::test
