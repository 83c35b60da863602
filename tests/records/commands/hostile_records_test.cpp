// SPDX-FileCopyrightText: 2026 The zzh authors
// SPDX-License-Identifier: MIT

// Records built to mislead the reading: a leader with other indicator counts or identifier lengths,
// a directory that YAZ reads otherwise than it says, text that is not in the records' character set,
// MARCXML text in CDATA or entities, a control field where the number goes. Each is either read
// whole and numbered right, or damaged: copied unchanged in its own format, left out of a
// conversion (which then is incomplete), never numbered from what was half read.

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <sstream>

#include "records/commands/marc_numbering.h"
#include "records/formats/marc_reader.h"
#include "tests/records/commands/records_fixture.h"

namespace zzh::test {
namespace {

const fixture_record zhang = {{"001", "", {}, "r1"},
                              {"701", " 0", {{"a", "张三"}}},
                              {"905", "  ", {{"a", "LIB"}, {"e", ""}}}};

// Where field `index` of an ISO 2709 record (as YAZ writes it: entries of 3 + 4 + 5) starts.
std::size_t field_start(const std::string& record, std::size_t index) {
  const std::size_t base = std::stoul(record.substr(12, 5));
  return base + std::stoul(record.substr(24 + 12 * index + 7, 5));
}

std::string changed(std::string bytes, const std::function<void(std::string&)>& change) {
  change(bytes);
  return bytes;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::vector<marc_record> records_in(const std::string& bytes, marc_format format, const std::string& encoding) {
  const auto reader = open_marc_reader(bytes, format, encoding);
  std::vector<marc_record> records;
  marc_record record;
  while (reader->next(record)) records.push_back(record);
  EXPECT_FALSE(reader->failed()) << reader->error();
  return records;
}

TEST(hostile_records, are_damaged_and_copied_or_left_out_never_numbered_from_half_a_reading) {
  const std::string iso = yaz_records({zhang}, YAZ_MARC_ISO2709);
  const std::string xml = yaz_records({zhang}, YAZ_MARC_MARCXML);
  const std::string gbk = yaz_records({zhang}, YAZ_MARC_ISO2709, "gbk");
  const std::string xml_leader = "00000nam0a2200000   450 ";
  const struct {
    const char* name;
    std::string in;
    const char* encoding;
  } cases[] = {
      {"identifier length 9", changed(iso, [](std::string& r) { r[11] = '9'; }), "utf-8"},
      {"identifier length 3", changed(iso, [](std::string& r) { r[11] = '3'; }), "utf-8"},
      {"indicator count 1", changed(iso, [](std::string& r) { r[10] = '1'; }), "utf-8"},
      {"blank indicator count", changed(iso, [](std::string& r) { r[10] = ' '; }), "utf-8"},
      {"zero-length entry", changed(iso, [](std::string& r) { r.replace(24 + 3, 4, "0000"); }), "utf-8"},
      {"length past the end", changed(iso, [](std::string& r) { r.replace(24 + 12 + 3, 4, "9999"); }), "utf-8"},
      {"delimiter in the indicators",
       changed(iso, [](std::string& r) { r[field_start(r, 2)] = '\x1F'; }), "utf-8"},
      {"two entries sharing bytes",
       changed(iso, [](std::string& r) { r.replace(24 + 24 + 3, 9, r.substr(24 + 12 + 3, 9)); }), "utf-8"},
      {"unterminated last field", changed(iso, [](std::string& r) { r[r.size() - 2] = 'X'; }), "utf-8"},
      {"invalid GBK", replaced(gbk, "\xD5\xC5\xC8\xFD", "\xFF\xFF\xFF\xFF"), "gbk"},
      {"marcxml identifier length 8", replaced(xml, xml_leader, "00000nam0a2800000   450 "), "utf-8"},
      {"marcxml identifier length 5", replaced(xml, xml_leader, "00000nam0a2500000   450 "), "utf-8"},
      {"marcxml blank indicator count", replaced(xml, xml_leader, "00000nam0a 200000   450 "), "utf-8"},
      {"marcxml without leader", replaced(xml, "<leader>" + xml_leader + "</leader>", ""), "utf-8"},
      {"marcxml external entity",
       replaced(replaced(xml, "<collection", "<!DOCTYPE collection [<!ENTITY n SYSTEM \"file:///etc/hostname\">]>\n<collection"),
                "张三", "&n;"),
       "utf-8"},
      {"marcxml control field as the target",
       replaced(xml, "<datafield tag=\"905\"", "<controlfield tag=\"905\">keep</controlfield>\n<datafield tag=\"906\""),
       "utf-8"},
  };
  session session(hint_tables());
  for (const auto& c : cases) {
    const marc_format format = detect_marc_format(c.in);
    for (const bool convert : {false, true}) {
      marc_options options;
      options.encoding = c.encoding;
      options.overwrite = true;
      if (convert) {
        options.to = format == marc_format::iso2709 ? marc_format::marcxml : marc_format::iso2709;
        options.to_encoding = "utf-8";
      }
      const std::string name = std::string(c.name) + (convert ? ", converted" : "");
      std::string out;
      std::ostringstream report;
      batch_report names{nullptr};
      const marc_run run = number_marc(c.in, options, session, nullptr, out, lines_into(report), names);
      ASSERT_FALSE(run.failed) << name << ": " << run.error;
      EXPECT_EQ(run.counts.read, 1) << name;
      EXPECT_EQ(run.counts.damaged, 1) << name << "\n" << report.str();
      EXPECT_EQ(run.counts.numbered, 0) << name;
      EXPECT_NE(report.str().find("record 1"), std::string::npos) << name;
      if (!convert) {
        EXPECT_EQ(out, c.in) << name;
        EXPECT_FALSE(run.incomplete) << name;
        EXPECT_NE(report.str().find("; written unchanged"), std::string::npos) << name << report.str();
      } else {
        EXPECT_TRUE(run.incomplete) << name;
        EXPECT_TRUE(records_in(out, *options.to, "utf-8").empty()) << name << "\n" << out;
        EXPECT_NE(report.str().find("; left out of the output"), std::string::npos) << name << report.str();
      }
    }
  }
}

// Text is read as XML defines it: in CDATA, or through an entity the document defines; the name is
// numbered, kept in a conversion, and the document's own bytes stay around the number.
TEST(hostile_records, marcxml_text_in_cdata_or_entities_is_read_whole) {
  const std::string xml = yaz_records({zhang}, YAZ_MARC_MARCXML);
  const std::string cases[] = {
      replaced(xml, ">张三<", "><![CDATA[张三]]><"),
      replaced(xml, ">张三<", ">张<![CDATA[三]]><"),
      // A prefix that no namespace declares: the reader and the editor find the same record.
      replaced(replaced(xml, "<record>", "<m:record>"), "</record>", "</m:record>"),
      replaced(replaced(xml, "<collection", "<!DOCTYPE collection [<!ENTITY z \"张\"><!ENTITY zs \"&z;三\">]>\n<collection"),
               ">张三<", ">&zs;<"),
  };
  session session(hint_tables());
  const std::string number = window_number(session, "张三", "");
  for (const auto& in : cases) {
    for (const bool convert : {false, true}) {
      marc_options options;
      if (convert) options.to = marc_format::iso2709;
      std::string out;
      std::ostringstream report;
      batch_report names{nullptr};
      const marc_run run = number_marc(in, options, session, nullptr, out, lines_into(report), names);
      ASSERT_FALSE(run.failed) << in << run.error;
      EXPECT_EQ(run.counts.numbered, 1) << in << report.str();
      EXPECT_FALSE(run.incomplete);
      const auto after = records_in(out, convert ? marc_format::iso2709 : marc_format::marcxml, "utf-8");
      ASSERT_EQ(after.size(), 1u) << in;
      ASSERT_EQ(after[0].fields.size(), 3u) << in;
      EXPECT_EQ(after[0].fields[1].subfields[0].data, "张三") << in;
      EXPECT_EQ(after[0].fields[2].subfield("e")->data, number) << in;
      if (!convert) {
        EXPECT_EQ(replaced(out, number, ""), in);
      }
    }
  }
}

// The record elements of a MARCXML collection as YAZ writes them, each declaring MARCXML's
// namespace itself, its elements under `prefix` when one is given.
std::vector<std::string> record_elements(const std::string& collection, const std::string& prefix = "") {
  std::vector<std::string> records;
  for (std::size_t at = collection.find("<record>"); at != std::string::npos;
       at = collection.find("<record>", at + 1)) {
    const std::size_t end = collection.find("</record>", at) + std::string("</record>").size();
    std::string record = collection.substr(at, end - at);
    if (!prefix.empty()) {
      std::string named;
      for (std::size_t i = 0; i < record.size(); ++i) {
        named += record[i];
        if (record[i] == '<') named += record[i + 1] == '/' ? (++i, "/" + prefix + ":") : prefix + ":";
      }
      record = named;
    }
    const std::string tag = "<" + (prefix.empty() ? std::string() : prefix + ":") + "record";
    record.replace(0, tag.size() + 1,
                   tag + " xmlns" + (prefix.empty() ? std::string() : ":" + prefix) +
                       "=\"http://www.loc.gov/MARC21/slim\">");
    records.push_back(record);
  }
  return records;
}

// An OAI-PMH or SRU response holds each MARCXML record in a record element of its own protocol:
// the MARC records are numbered one by one (an OAI-PMH record deleted at the source holds none),
// and the response's other bytes are kept.
TEST(hostile_records, records_wrapped_in_a_protocols_own_record_elements_are_numbered_one_by_one) {
  const fixture_record li = {{"001", "", {}, "r2"}, {"701", " 0", {{"a", "李四"}}}, {"905", "  ", {{"a", "LIB"}}}};
  const std::string collection = yaz_records({zhang, li}, YAZ_MARC_MARCXML);
  const auto oai = [](const std::vector<std::string>& records) {
    std::string response =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OAI-PMH xmlns=\"http://www.openarchives.org/OAI/2.0/\">\n"
        "<responseDate>2027-01-01T00:00:00Z</responseDate>\n<request verb=\"ListRecords\">http://x/oai</request>\n"
        "<ListRecords>\n<record><header status=\"deleted\"><identifier>oai:x:0</identifier></header></record>\n";
    for (const auto& record : records)
      response += "<record>\n<header><identifier>oai:x</identifier></header>\n<metadata>\n" + record +
                  "\n</metadata>\n</record>\n";
    return response + "</ListRecords>\n</OAI-PMH>\n";
  };
  const auto sru = [](const std::vector<std::string>& records) {
    std::string response =
        "<?xml version=\"1.0\"?>\n<zs:searchRetrieveResponse xmlns:zs=\"http://www.loc.gov/zing/srw/\">"
        "<zs:numberOfRecords>2</zs:numberOfRecords><zs:records>\n";
    for (const auto& record : records)
      response += "<zs:record><zs:recordSchema>marcxml</zs:recordSchema><zs:recordData>" + record +
                  "</zs:recordData></zs:record>\n";
    return response + "</zs:records></zs:searchRetrieveResponse>\n";
  };
  const std::string cases[] = {oai(record_elements(collection)), oai(record_elements(collection, "marc")),
                               sru(record_elements(collection)), sru(record_elements(collection, "m"))};
  session session(hint_tables());
  const std::string numbers[] = {window_number(session, "张三", ""), window_number(session, "李四", "")};
  for (const auto& in : cases) {
    for (const bool convert : {false, true}) {
      marc_options options;
      if (convert) options.to = marc_format::iso2709;
      std::string out;
      std::ostringstream report;
      batch_report names{nullptr};
      const marc_run run = number_marc(in, options, session, nullptr, out, lines_into(report), names);
      ASSERT_FALSE(run.failed) << in << run.error;
      EXPECT_EQ(run.counts.read, 2) << in << report.str();
      EXPECT_EQ(run.counts.numbered, 2) << in << report.str();
      const auto after = records_in(out, convert ? marc_format::iso2709 : marc_format::marcxml, "utf-8");
      ASSERT_EQ(after.size(), 2u) << out;
      for (std::size_t r = 0; r < 2; ++r) {
        ASSERT_NE(after[r].fields.back().subfield("e"), nullptr) << out;
        EXPECT_EQ(after[r].fields.back().subfield("e")->data, numbers[r]) << out;
      }
      if (!convert) {
        const std::size_t first = in.find("<datafield tag=\"905\"") == std::string::npos
                                      ? in.find(":datafield tag=\"905\"")
                                      : in.find("<datafield tag=\"905\"");
        EXPECT_EQ(out.substr(0, first), in.substr(0, first));
        EXPECT_EQ(out.substr(out.size() - 40), in.substr(in.size() - 40));
      }
    }
  }
}

// The text that a record's entities expand to is capped: a small document whose entity, referenced
// again and again, would make gigabytes of text is refused at that record, nothing written; records
// whose entities each bring less are read.
TEST(hostile_records, a_records_entities_expand_to_a_megabyte_at_most) {
  // in_code: the references in a subfield's code, not in its text.
  const auto with_entity = [](std::size_t entity_size, std::size_t references, std::size_t records,
                              bool in_code = false) {
    std::string document = "<?xml version=\"1.0\"?>\n<!DOCTYPE collection [<!ENTITY e \"" +
                           std::string(entity_size, 'x') + "\">]>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n";
    std::string text;
    for (std::size_t i = 0; i < references; ++i) text += "&e;";
    for (std::size_t r = 0; r < records; ++r)
      document += "<record><leader>00000nam0 2200000   450 </leader>\n<datafield tag=\"701\" ind1=\" \" ind2=\"0\">"
                  "<subfield code=\"a\">张三</subfield></datafield>\n<datafield tag=\"330\" ind1=\" \" ind2=\" \">"
                  "<subfield code=\"a\">" + (in_code ? "x" : text) + "</subfield><subfield code=\"" +
                  (in_code ? text : "b") + "\">" + (in_code ? "x" : text) + "</subfield></datafield>\n</record>\n";
    return document + "</collection>\n";
  };
  session session(hint_tables());
  const struct {
    std::string in;
    long read;  // -1: refused
  } cases[] = {
      {with_entity(50 * 1024, 20000, 1), -1},
      {with_entity(1, 600 * 1024, 1), -1},  // many small references: what they bring counts
      {with_entity(1000, 530, 2), -1},      // two subfields of 530,000 bytes: one record
      {with_entity(1000, 500, 3), 3},       // a megabyte in each record, not in all together
      {with_entity(1000, 1100, 1, true), -1},  // in an attribute too (a subfield's code)
  };
  for (const auto& c : cases) {
    marc_options options;
    std::string out;
    std::ostringstream report;
    batch_report names{nullptr};
    const marc_run run = number_marc(c.in, options, session, nullptr, out, lines_into(report), names);
    if (c.read < 0) {
      EXPECT_TRUE(run.failed) << c.in.size();
      EXPECT_EQ(run.error, "record 1 at line 4: its entities expand to more than 1 MiB of text");
    } else {
      ASSERT_FALSE(run.failed) << run.error;
      EXPECT_EQ(run.counts.numbered, c.read) << report.str();
    }
  }
}

// A field that the output's character set or format cannot hold leaves the record out of the
// conversion, rather than writing it shortened.
TEST(hostile_records, a_field_a_conversion_cannot_hold_leaves_the_record_out) {
  const fixture_record not_in_gbk = {{"001", "", {}, "r2"},
                                     {"701", " 0", {{"a", "张三"}}},
                                     {"801", " 0", {{"a", "\xF0\x9F\x98\x80"}}}};
  const fixture_record control_character = {{"001", "", {}, "r3"},
                                            {"701", " 0", {{"a", "张三"}}},
                                            {"801", " 0", {{"a", "a\x01z"}}}};
  const fixture_record not_a_character = {
      {"001", "", {}, "r7"}, {"701", " 0", {{"a", "张三"}}}, {"801", " 0", {{"a", "a\xEF\xBF\xBEz"}}}};
  // An overlong form, which libxml2's own check lets through.
  const fixture_record overlong = {
      {"001", "", {}, "r8"}, {"701", " 0", {{"a", "张三"}}}, {"801", " 0", {{"a", "a\xE0\x90\x8Dz"}}}};
  // A summary whose field, in the output's character set, passes the 9,999 bytes that a directory
  // entry's four length digits hold: 4,000 characters of UTF-8, or 3,400 of GBK grown into UTF-8.
  std::string long_text;
  for (int i = 0; i < 4000; ++i) long_text += "汉";
  const fixture_record long_summary = {{"001", "", {}, "r4"}, {"701", " 0", {{"a", "张三"}}}, {"330", "  ", {{"a", long_text}}}};
  const fixture_record grown_summary = {
      {"001", "", {}, "r5"}, {"701", " 0", {{"a", "张三"}}}, {"330", "  ", {{"a", long_text.substr(0, 3 * 3400)}}}};
  const std::string two_letter_code =
      replaced(yaz_records({zhang}, YAZ_MARC_MARCXML), "code=\"a\">LIB", "code=\"ab\">LIB");
  const struct {
    std::string in;
    const char* encoding;
    marc_format to;
    const char* to_encoding;
    const char* why;
  } cases[] = {
      {yaz_records({zhang, not_in_gbk}, YAZ_MARC_ISO2709), "utf-8", marc_format::iso2709, "gbk",
       "801$a: text that gbk cannot hold"},
      {yaz_records({zhang, control_character}, YAZ_MARC_ISO2709), "utf-8", marc_format::marcxml, "utf-8",
       "801$a: a control character that MARCXML cannot hold"},
      {yaz_records({zhang, not_a_character}, YAZ_MARC_ISO2709), "utf-8", marc_format::marcxml, "utf-8",
       "801$a: a character that MARCXML cannot hold"},
      {yaz_records({zhang, overlong}, YAZ_MARC_ISO2709), "utf-8", marc_format::marcxml, "utf-8",
       "801$a: not valid UTF-8"},
      {yaz_records({zhang, long_summary}, YAZ_MARC_MARCXML), "utf-8", marc_format::iso2709, "utf-8",
       "field 330 is too long for the directory (12005 bytes)"},
      {yaz_records({zhang, grown_summary}, YAZ_MARC_ISO2709, "gbk"), "gbk", marc_format::iso2709, "utf-8",
       "field 330 is too long for the directory (10205 bytes)"},
  };
  session session(hint_tables());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    marc_options options;
    options.encoding = c.encoding;
    options.to = c.to;
    options.to_encoding = c.to_encoding;
    std::string out;
    std::ostringstream report;
    batch_report names{nullptr};
    const marc_run run = number_marc(c.in, options, session, nullptr, out, lines_into(report), names);
    ASSERT_FALSE(run.failed) << i << run.error;
    EXPECT_EQ(run.counts.numbered, 1) << i;
    EXPECT_EQ(run.counts.damaged, 1) << i;
    EXPECT_TRUE(run.incomplete) << i;
    EXPECT_EQ(records_in(out, c.to, c.to_encoding).size(), 1u) << i;
    EXPECT_NE(report.str().find("record 2"), std::string::npos) << i << report.str();
    EXPECT_NE(report.str().find(c.why), std::string::npos) << i << report.str();
  }
  // A two-letter subfield code is numbered in its own format, and left out of ISO 2709.
  marc_options options;
  std::string out;
  std::ostringstream report;
  batch_report names{nullptr};
  EXPECT_EQ(number_marc(two_letter_code, options, session, nullptr, out, lines_into(report), names).counts.numbered, 1);
  options.to = marc_format::iso2709;
  const marc_run run = number_marc(two_letter_code, options, session, nullptr, out, lines_into(report), names);
  EXPECT_EQ(run.counts.damaged, 1);
  EXPECT_TRUE(run.incomplete);
}

// A conversion to MARCXML keeps the text, and any XML reader (here libxml2, told nothing) takes the
// document: a carriage return, which XML would read back as a line feed, keeps its byte; another
// character set than UTF-8 is named in the declaration, as XML requires.
TEST(hostile_records, a_conversion_to_marcxml_keeps_line_ends_and_names_its_character_set) {
  const fixture_record note = {
      {"001", "", {}, "r6"}, {"701", " 0", {{"a", "张三"}}}, {"330", "  ", {{"a", "one\r\ntwo\rthree\n"}}}};
  const struct {
    const char* to_encoding;
    std::size_t field;
    const char* text;
  } cases[] = {{"utf-8", 2, "one\r\ntwo\rthree\n"}, {"gbk", 1, "张三"}, {"gb18030", 1, "张三"}};
  session session(hint_tables());
  for (const auto& c : cases) {
    marc_options options;
    options.to = marc_format::marcxml;
    options.to_encoding = c.to_encoding;
    std::string out;
    std::ostringstream report;
    batch_report names{nullptr};
    const marc_run run =
        number_marc(yaz_records({note}, YAZ_MARC_ISO2709), options, session, nullptr, out, lines_into(report), names);
    ASSERT_FALSE(run.failed) << run.error;
    EXPECT_EQ(run.counts.numbered, 1) << report.str();
    const auto after = records_in(out, marc_format::marcxml, "utf-8");
    ASSERT_EQ(after.size(), 1u) << c.to_encoding << out;
    ASSERT_EQ(after[0].fields.size(), 4u) << out;
    EXPECT_EQ(after[0].fields[c.field].subfields.at(0).data, c.text) << c.to_encoding << out;
  }
}

}  // namespace
}  // namespace zzh::test
