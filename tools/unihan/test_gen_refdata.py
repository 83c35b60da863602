# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Tests of the reference-data generator on tiny Unihan and list fixtures written into a temp dir."""

import json
import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_refdata as g  # noqa: E402

# Level 1: 张 (a surname), 章 (same reading), 乐 (two surname readings), 单 (surname reading shan4),
# 欧 and 阳 (the compound 欧阳), 中 and 国 (the head 中国); not level 1: 仉 (a surname), 重 and 庆 (the
# region 重庆, whose ISO romanisation reads 重 chong, not its first reading zhong), 北 and 京 (北京 of
# the places list), and the traditional forms 張 and 樂. Variants: 张 -> 張 and, for the test, 章, a
# surname of its own; 乐 -> 樂.
READINGS = """# Unihan_Readings fixture
U+4E2D\tkMandarin\tzhōng
U+4E2D\tkXHC1983\t1480.010:zhōng 1490.010:zhòng
U+4E50\tkMandarin\tlè
U+4E50\tkTGHZ2013\t214.010:lè 453.030:yuè
U+4EAC\tkMandarin\tjīng
U+4EC9\tkMandarin\tzhǎng
U+5317\tkMandarin\tběi
U+5355\tkMandarin\tdān
U+5355\tkHanyuPinlu\tdān(603)
U+5355\tkTGHZ2013\t036.140:chán 064.090:dān 325.010:shàn
U+5E86\tkMandarin\tqìng
U+56FD\tkMandarin\tguó
U+5F20\tkMandarin\tzhāng
U+5F20\tkHanyuPinyin\t10273.120:zhāng,zhàng
U+5F35\tkMandarin\tzhāng
U+6A02\tkMandarin\tlè
U+6A02\tkHanyuPinyin\t21423.010:lè,yuè
U+6B27\tkMandarin\tōu
U+7AE0\tkMandarin\tzhāng
U+91CD\tkMandarin\tzhòng
U+91CD\tkXHC1983\t1490.010:zhòng 0137.030:chóng
U+9633\tkMandarin\tyáng
"""
VARIANTS = """# Unihan_Variants fixture
U+4E50\tkTraditionalVariant\tU+6A02
U+5F20\tkTraditionalVariant\tU+5F35 U+7AE0
U+5F35\tkSimplifiedVariant\tU+5F20
U+6A02\tkSimplifiedVariant\tU+4E50
"""
STROKES = {0x4E2D: 4, 0x4E50: 5, 0x4EAC: 8, 0x4EC9: 4, 0x5317: 5, 0x5355: 8, 0x56FD: 8, 0x5E86: 6, 0x5F20: 7,
           0x5F35: 11, 0x6A02: 15, 0x6B27: 8, 0x7AE0: 11, 0x91CD: 9, 0x9633: 6}
LEVEL1 = [0x4E2D, 0x4E50, 0x5355, 0x56FD, 0x5F20, 0x6B27, 0x7AE0, 0x9633]
REGIONS = [("CN-CQ", "Chongqing Shi", "重庆市"), ("FR-75", "Paris", None)]

LISTS = {
    "hundred_surnames.txt": "# Source: test\n张\n单\n仉\n欧阳\n",
    "modern_surnames.txt": "# Source: test\n张\n章\n",
    "compound_surnames.txt": "# Source: test\n欧阳\tou1yang2\n",
    "surname_readings.txt": "# Source: test\n单\tshan4\n乐\tle4 yue4\n",
    "corporate_heads.txt": "# Source: test\n中国\tzhong1guo2\t2\n",
    "given_names.txt": "# Source: test\n国\n阳\n乐\n",
    "given_name_readings.txt": "# Source: test\n乐\tyue4\n",
    "places.txt": "# Source: test\n北京\tbei jing\n",
    "surname_variants.txt": "# Source: test\n",
    "name_readings.txt": "# Source: test\n张重\tzhang1 chong2\n",
}


def mo_file(messages):
    """A GNU gettext catalogue (.mo) holding messages {original: translation}, UTF-8."""
    items = sorted(dict(messages, **{"": "Content-Type: text/plain; charset=UTF-8\n"}).items())
    keys = [k.encode() for k, _ in items]
    values = [v.encode() for _, v in items]
    start = 28 + 16 * len(items)
    table, data = [], b""
    for text in keys + values:
        table.append((len(text), start + len(data)))
        data += text + b"\0"
    head = struct.pack("<7I", 0x950412DE, 0, len(items), 28, 28 + 8 * len(items), 0, 0)
    return head + b"".join(struct.pack("<2I", *t) for t in table) + data


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def make_inputs(top, readings=READINGS, lists=None):
    unihan, lists_dir, iso = (os.path.join(top, n) for n in ("unihan", "lists", "iso"))
    os.makedirs(unihan)
    os.makedirs(lists_dir)
    os.makedirs(os.path.join(iso, "iso-codes", "json"))
    os.makedirs(os.path.join(iso, "locale", "zh_CN", "LC_MESSAGES"))
    write(os.path.join(iso, "iso-codes", "json", "iso_3166-2.json"),
          json.dumps({"3166-2": [{"code": c, "name": n, "type": "x"} for c, n, _ in REGIONS]}))
    with open(os.path.join(iso, "locale", "zh_CN", "LC_MESSAGES", "iso_3166-2.mo"), "wb") as f:
        f.write(mo_file({n: z for _, n, z in REGIONS if z}))
    write(os.path.join(unihan, "Unihan_Readings.txt"), readings)
    write(os.path.join(unihan, "Unihan_Variants.txt"), VARIANTS)
    write(os.path.join(unihan, "Unihan_IRGSources.txt"),
          "".join(f"U+{cp:04X}\tkTotalStrokes\t{n}\n" for cp, n in STROKES.items()))
    write(os.path.join(unihan, "Unihan_OtherMappings.txt"),
          "".join(f"U+{cp:04X}\tkTGH\t2013:{i + 1}\n" for i, cp in enumerate(LEVEL1)) + "U+4EC9\tkTGH\t2013:7000\n")
    for name, text in dict(LISTS, **(lists or {})).items():
        write(os.path.join(lists_dir, name), text)
    return unihan, lists_dir, iso


def read_rows(path):
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t") for line in f]


class PinyinTest(unittest.TestCase):
    def test_numbered(self):
        cases = [("zhāng", "zhang1"), ("lǚ", "lv3"), ("nüè", "nve4"), ("ma", "ma"), ("ế", "e2"),
                 ("ê̄", "e1"), ("ḿ", "m2"), ("ǹg", "ng4"), ("Wáng", "wang2")]
        for reading, want in cases:
            self.assertEqual(g.numbered(reading, "t"), want, reading)

    def test_numbered_refuses_what_is_no_pinyin(self):
        for reading in ("zh4ng", "", "wa-ng", "ï"):
            with self.assertRaises(g.InputError, msg=reading):
                g.numbered(reading, "t")

    def test_field_readings(self):
        cases = [("kHanyuPinyin", "10019.020,10019.030:qiū,qiú", ["qiu1", "qiu2"]),
                 ("kHanyuPinlu", "shàng(12308) shang(392)", ["shang4", "shang"]),
                 ("kXHC1983", "1092.070*,1092.071:sóng 0826.021:ňg", ["song2", "ng3"]),
                 ("kMandarin", "wàn mò", ["wan4", "mo4"])]
        for field, value, want in cases:
            self.assertEqual(g.field_readings(field, value, "t"), want, value)


class NumberingTest(unittest.TestCase):
    def test_sub_table_is_the_largest_that_fits(self):
        for share, want in ((1, 0), (2, 2), (4, 3), (9, 5), (10, 10), (40, 10)):
            self.assertEqual(g.sub_table(share), want, share)

    def test_segment_label(self):
        cases = [("BU", "CA", "C"), ("CENG", "CHA", "CH"), ("CHUO", "CI", "CI"), ("DU", "DUAN", "DUAN"),
                 ("ZHA", "ZHANG", "ZHANG"), ("YUN", "ZA", "Z")]
        for previous, syllable, want in cases:
            self.assertEqual(g.segment_label(previous, syllable), want, syllable)

    def test_segments_start_at_a_ascend_and_cover_all_weight(self):
        weights = {s: 1 + len(s) for s in ("A", "BA", "CHA", "DA", "LI", "MA", "SHI", "WANG", "XU", "ZHANG", "ZU")}
        segmenter = g.Segmenter(weights)
        for count in (1, 2, 5, 11):
            segs = segmenter.split(count)
            labels = [label for label, _ in segs]
            self.assertEqual(len(segs), count)
            self.assertEqual(labels[0], "A")
            self.assertEqual(labels, sorted(set(labels)), count)
            self.assertEqual(sum(w for _, w in segs), sum(weights.values()))


class SegmenterTest(unittest.TestCase):
    def test_the_heaviest_segment_is_split_next(self):
        segmenter = g.Segmenter({"A": 1, "BA": 1, "CA": 10, "DA": 10})
        self.assertEqual(segmenter.split(2), [("A", 12), ("D", 10)])
        self.assertEqual(segmenter.split(3), [("A", 2), ("C", 10), ("D", 10)])


class GenerateTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def generate(self, **inputs):
        unihan, lists, iso = make_inputs(self.tmp.name, **inputs)
        out = os.path.join(self.tmp.name, "out")
        g.generate(unihan, lists, out, iso)
        table = read_rows(os.path.join(out, "author_table.tsv"))
        # The header line of zzh table export, then the rows with their main numbers in plain decimal.
        self.assertEqual(table[0], ["surname", "reading", "segment", "number", "subtable"])
        return read_rows(os.path.join(out, "chinaword.txt")), table[1:]

    def test_dictionary_gives_kmandarin_first_then_the_other_readings_once(self):
        words, _ = self.generate()
        self.assertEqual([r for r in words if r[1] == "单"],
                         [["U+5355", "单", "dan1"], ["U+5355", "单", "chan2"], ["U+5355", "单", "shan4"]])
        self.assertEqual([r[2] for r in words if r[1] == "张"], ["zhang1", "zhang4"])
        self.assertEqual([r[0] for r in words], sorted(r[0] for r in words))

    def test_the_usual_reading_in_names_comes_first_also_for_the_traditional_form(self):
        words, rows = self.generate()
        self.assertEqual([r[2] for r in words if r[1] == "乐"], ["yue4", "le4"])
        self.assertEqual([r[2] for r in words if r[1] == "樂"], ["yue4", "le4"])
        # The table keeps the everyday reading of a plain character (none here) and the surname's own.
        self.assertIn(("乐", "le4"), {(r[0], r[1]) for r in rows})

    def test_table_entries(self):
        _, rows = self.generate()
        entries = []
        for word, py, *_ in rows:
            if (word, py) not in entries:
                entries.append((word, py))
        # Reading order, a compound right after its first syllable, one reading by strokes (张 7, 章 11);
        # 单 only under its surname reading, 乐 under both, 仉 although it is not level 1; a traditional
        # form right after its simplified form (張 after 张, 樂 under both readings, 歐陽 by OpenCC, and
        # by OpenCC alone the single characters 國, 歐, 單, 陽 that the fixture's Unihan lacks);
        # the region 重庆 read chong2 as its romanisation says, 北京 of the places list.
        self.assertEqual(entries, [("北京", "bei3jing1"), ("重庆", "chong2qing4"), ("重慶", "chong2qing4"),
                                   ("国", "guo2"), ("國", "guo2"), ("乐", "le4"),
                                   ("樂", "le4"), ("欧", "ou1"), ("歐", "ou1"), ("欧阳", "ou1yang2"),
                                   ("歐陽", "ou1yang2"), ("单", "shan4"), ("單", "shan4"), ("阳", "yang2"),
                                   ("陽", "yang2"), ("乐", "yue4"), ("樂", "yue4"),
                                   ("张", "zhang1"), ("張", "zhang1"), ("章", "zhang1"), ("仉", "zhang3"),
                                   ("中", "zhong1"), ("中国", "zhong1guo2"), ("中國", "zhong1guo2")])

    def test_traditional_rows_equal_the_simplified_rows_but_for_the_surname(self):
        _, rows = self.generate()
        for traditional, simplified in (("張", "张"), ("樂", "乐"), ("歐陽", "欧阳"), ("中國", "中国")):
            mine = [r[1:] for r in rows if r[0] == traditional]
            self.assertTrue(mine, traditional)
            self.assertEqual(mine, [r[1:] for r in rows if r[0] == simplified], traditional)
        # 章 is a surname of its own: its rows are its own numbers, not 张's.
        self.assertNotEqual([r[1:] for r in rows if r[0] == "章"], [r[1:] for r in rows if r[0] == "张"])

    def test_usual_readings_give_the_first_listed_reading_then_the_whole_names(self):
        unihan, lists, iso = make_inputs(self.tmp.name)
        out = os.path.join(self.tmp.name, "out")
        g.generate(unihan, lists, out, iso)
        with open(os.path.join(out, "usual_readings.txt"), encoding="utf-8") as f:
            lines = [line.rstrip("\n") for line in f if not line.startswith("#")]
        # 乐 and its traditional form 樂 are read two ways, le4 listed first; 張 (and here 章) spell
        # 张重 too.
        self.assertEqual(lines, ["乐=le4", "樂=le4", "张重=zhang1 chong2", "張重=zhang1 chong2", "章重=zhang1 chong2"])

    def test_a_listed_variant_shares_its_surnames_rows(self):
        _, rows = self.generate(lists={"surname_variants.txt": "# Source: test\n庆\t张\n"})
        self.assertEqual([r[1:] for r in rows if r[0] == "庆"], [r[1:] for r in rows if r[0] == "张"])

    def test_spellings_of_a_word_from_its_characters_forms(self):
        variants = ({"万": ["萬"], "张": ["張"]}, {"章": ["张"]}, {"张": ["章"]})
        self.assertEqual(g.spelt_forms("万俟", variants), ["万俟", "萬俟"])
        self.assertEqual(g.spelt_forms("张万", variants, most=4), ["张万", "张萬", "張万", "張萬"])

    def test_every_allotted_number_is_reachable(self):
        _, rows = self.generate()
        seen, end = set(), {}
        for row in rows:
            number, ff = int(row[3]), int(row[4])
            self.assertIn(ff, (0, 2, 3, 5, 10))
            if (row[1], row[2], number, ff) in seen:  # a traditional form's shared row
                continue
            seen.add((row[1], row[2], number, ff))
            # The next row of the letter starts right after this row's last sub-number.
            self.assertEqual(number, end.get(row[1][0], 0) + 1, row)
            end[row[1][0]] = number + max(ff, 1) - 1
            self.assertLessEqual(end[row[1][0]], g.LETTER_TOP)

    def test_a_more_frequent_surname_holds_no_fewer_numbers_and_heads_get_their_segments(self):
        _, rows = self.generate()

        def held(word):
            return sum(max(int(r[4]), 1) for r in rows if r[0] == word)

        segments = [sc for word, _, sc, *_ in rows if word == "张"]
        self.assertGreaterEqual(len(segments), 2)
        self.assertEqual(segments[0], "A")
        self.assertEqual(segments, sorted(segments))
        self.assertGreaterEqual(held("张"), held("章"))
        self.assertEqual(len([r for r in rows if r[0] == "中国"]), 2)

    def test_same_inputs_give_identical_files(self):
        unihan, lists, iso = make_inputs(self.tmp.name)
        outputs = []
        for name in ("one", "two"):
            g.generate(unihan, lists, os.path.join(self.tmp.name, name), iso)
            with open(os.path.join(self.tmp.name, name, "author_table.tsv"), "rb") as f:
                outputs.append(f.read())
        self.assertEqual(outputs[0], outputs[1])

    def test_malformed_input_stops_with_file_and_line(self):
        cases = [
            ({"readings": READINGS + "U+5F20 kMandarin zhang\n"}, "Unihan_Readings.txt:24"),
            ({"readings": READINGS + "U+7AE0\tkMandarin\tzh4ng\n"}, "Unihan_Readings.txt:24"),
            ({"lists": {"compound_surnames.txt": "# Source: test\n欧阳\tou1\n"}}, "compound_surnames.txt:2"),
            ({"lists": {"modern_surnames.txt": "张\n"}}, "modern_surnames.txt:1"),
            ({"lists": {"surname_readings.txt": "# Source: test\n单\tshan4\tx\n"}}, "surname_readings.txt:2"),
            ({"lists": {"corporate_heads.txt": "# Source: test\nAB\tab1\t1\n"}}, "corporate_heads.txt:2"),
            ({"lists": {"corporate_heads.txt": "# Source: test\n中国\tzhong1guo2\tA Q C\n"}},
             "corporate_heads.txt:2"),
            ({"lists": {"given_name_readings.txt": "# Source: test\n乐\tyao4\n"}}, "given_name_readings.txt:2"),
            ({"lists": {"places.txt": "# Source: test\n北京\tbeijing\n"}}, "places.txt:2"),
            # A body that begins with a surname reads it as a word: 单 dan1, not shan4.
            ({"lists": {"corporate_heads.txt": "# Source: test\n单国\tshan4guo2\t1\n"}}, "corporate_heads.txt:2"),
            ({"lists": {"surname_variants.txt": "# Source: test\n章\t张\n"}}, "surname_variants.txt:2"),
            ({"lists": {"name_readings.txt": "# Source: test\n张重\tzhang1 chong\n"}}, "name_readings.txt:2"),
            ({"lists": {"places.txt": "# Source: test\n北京\tnan jing\n"}}, "places.txt:2"),
        ]
        for i, (inputs, where) in enumerate(cases):
            with self.subTest(where=where):
                top = os.path.join(self.tmp.name, str(i))
                unihan, lists, iso = make_inputs(top, **inputs)
                with self.assertRaises(g.InputError) as caught:
                    g.generate(unihan, lists, os.path.join(top, "out"), iso)
                self.assertIn(where, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
