# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Validates the shipped reference files in refdata/: the dictionary, the author number table in
its human form, the decoy and the container that the build packs. With --regenerate it instead runs the generator
into a temp dir and compares byte for byte (exit 77, skipped, when Unihan is not installed).

Usage: refdata_test.py --refdata DIR --zzh PATH --pack PATH --wincon PATH
       refdata_test.py --refdata DIR --regenerate GENERATOR UNIHAN_DIR
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
SKIPPED = 77
SUB_TABLES = (0, 2, 3, 5, 10)
INT16_MAX = 32767
MARKER = "korvanedatastart"
TABLE = "author_table.tsv"
TABLE_HEADER = "surname\treading\tsegment\tnumber\tsubtable"


def lines_of(name):
    with open(os.path.join(ARGS.refdata, name), "rb") as f:
        data = f.read()
    assert not data.startswith(b"\xef\xbb\xbf"), f"{name} starts with a byte-order mark"
    assert b"\r" not in data, f"{name} has a carriage return"
    assert data.endswith(b"\n"), f"{name} does not end with a line feed"
    return data.decode("utf-8").split("\n")[:-1]


def list_entries(name):
    return [line.split("\t") for line in lines_of(name)[1:] if line and not line.startswith("#")]


# The province-level regions as the table heads them (ISO 3166-2:CN without 省, 市, 自治区 ...).
REGIONS = ("北京 天津 河北 山西 内蒙古 辽宁 吉林 黑龙江 上海 江苏 浙江 安徽 福建 江西 山东 河南 湖北 湖南 广东 "
           "广西 海南 重庆 四川 贵州 云南 西藏 陕西 甘肃 青海 宁夏 新疆 台湾 香港 澳门").split()


def runs_of(rows):
    """[(word, py, [(sc, no, ff), ...])]: the rows of each surname reading, in table order."""
    runs = []
    for _, word, py, sc, no, ff in rows:
        if not runs or runs[-1][:2] != (word, py):
            runs.append((word, py, []))
        runs[-1][2].append((sc, no, ff))
    return runs


class DictionaryTest(unittest.TestCase):
    def test_rows(self):
        seen, previous = set(), 0
        for n, line in enumerate(lines_of("chinaword.txt"), 1):
            fields = line.split("\t")
            self.assertEqual(len(fields), 3, f"chinaword.txt:{n}")
            index, word, spell = fields
            self.assertEqual(len(word), 1, f"chinaword.txt:{n}")
            cp = ord(word)
            self.assertTrue(0x4E00 <= cp <= 0x9FA5, f"chinaword.txt:{n}")
            self.assertEqual(index, f"U+{cp:04X}", f"chinaword.txt:{n}")
            self.assertRegex(spell, r"^[a-z]+[1-4]?$", f"chinaword.txt:{n}")
            self.assertGreaterEqual(cp, previous, f"chinaword.txt:{n}: code points out of order")
            self.assertNotIn((word, spell), seen, f"chinaword.txt:{n}: repeated reading")
            seen.add((word, spell))
            previous = cp


class TableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rows = []
        lines = lines_of(TABLE)
        assert lines[0] == TABLE_HEADER, f"{TABLE}:1: expected the header line of zzh table export"
        for n, line in enumerate(lines[1:], 2):
            fields = line.split("\t")
            assert len(fields) == 5, f"{TABLE}:{n}: expected 5 columns, got {len(fields)}"
            word, py, sc, no, ff = fields
            cls.rows.append((n, word, py, sc, int(no), int(ff)))
        # A traditional form repeats, right after them, the rows of the reading before it.
        cls.copy_of, source = {}, None
        for word, py, numbers in runs_of(cls.rows):
            if source and source[1:] == (py, numbers) and source[0] != word:
                cls.copy_of[word] = source[0]
            else:
                source = (word, py, numbers)

    def test_columns(self):
        for n, word, py, sc, no, ff in self.rows:
            where = f"{TABLE}:{n}"
            self.assertTrue(word and all(0x4E00 <= ord(c) <= 0x9FA5 for c in word), where)
            self.assertRegex(py, r"^(?:[a-z]+[1-4]?)+$", where)
            self.assertRegex(sc, r"^[A-Z]+$", where)
            self.assertIn(ff, SUB_TABLES, where)

    def test_readings_ascend_in_code_unit_order(self):
        for (_, _, a, *_), (n, _, b, *_) in zip(self.rows, self.rows[1:]):
            self.assertLessEqual(a.encode("utf-16-be"), b.encode("utf-16-be"), f"{TABLE}:{n}")

    def test_each_surname_reading_has_contiguous_rows_and_segments_from_a(self):
        last = {}
        for n, word, py, sc, *_ in self.rows:
            key = (word, py)
            if key in last:
                prev_n, prev_sc = last[key]
                self.assertEqual(prev_n, n - 1, f"{TABLE}:{n}: rows of {word} {py} are apart")
                self.assertLess(prev_sc, sc, f"{TABLE}:{n}: segments out of order")
            else:
                self.assertEqual(sc, "A", f"{TABLE}:{n}: first segment of {word} {py}")
            last[key] = (n, sc)

    def test_main_numbers_ascend_per_letter_with_room_for_sub_numbers(self):
        end = {}
        for n, word, py, sc, no, ff in self.rows:
            where = f"{TABLE}:{n}"
            if word in self.copy_of:
                continue
            number = no
            self.assertGreaterEqual(number, 0, where)
            self.assertLessEqual(number + 9, INT16_MAX, where)
            if py[0] in end:
                self.assertGreater(number, end[py[0]], f"{where}: overlaps the row before")
            end[py[0]] = number + max(ff, 1) - 1
            self.assertLessEqual(end[py[0]], 999, f"{where}: more than three digits")

    def test_curated_entries_are_present(self):
        words = {word for _, word, *_ in self.rows}
        expected = [w for (w,) in list_entries("hundred_surnames.txt") + list_entries("modern_surnames.txt")]
        expected += [w for w, *_ in list_entries("compound_surnames.txt") + list_entries("corporate_heads.txt")]
        expected += [w for w, _ in list_entries("places.txt")] + list(REGIONS)
        self.assertEqual([w for w in expected if w not in words], [])

    def test_the_most_common_surnames_hold_more_than_one_number(self):
        held = {}
        for _, word, py, sc, no, ff in self.rows:
            held[word] = held.get(word, 0) + max(ff, 1)
        common = [w for (w,) in list_entries("modern_surnames.txt")][:400]
        self.assertEqual([w for w in common if held.get(w, 0) < 2], [])
        # Surnames that catalogues hold often rank as they are used, not at the end of the list.
        for word in ("温", "萧", "阎", "习"):
            self.assertIn(word, common, word)

    def test_chooser_opens_exactly_for_the_surnames_read_two_ways(self):
        readings = {}
        for _, word, py, *_ in self.rows:
            changes = readings.setdefault(word, [])
            if not changes or changes[-1] != py:
                changes.append(py)
        listed = {w: r.split() for w, r in list_entries("surname_readings.txt")}
        listed.update((t, listed[w]) for t, w in self.copy_of.items() if w in listed)
        for word, pys in listed.items():
            self.assertEqual(readings.get(word), sorted(pys, key=lambda p: p.encode("utf-16-be")), word)
        self.assertEqual([w for w, r in readings.items() if len(r) > 1 and len(listed.get(w, [])) < 2], [])
        for word, py, *_ in list_entries("compound_surnames.txt") + list_entries("corporate_heads.txt"):
            self.assertEqual(readings[word], [py], word)

    def test_usual_readings_are_the_first_listed_of_the_surnames_read_two_ways(self):
        lines = dict(line.split("=") for line in lines_of("usual_readings.txt") if not line.startswith("#"))
        usual = {w: r for w, r in lines.items() if " " not in r}
        listed = {w: r.split()[0] for w, r in list_entries("surname_readings.txt") if len(r.split()) == 2}
        listed.update((t, listed[w]) for t, w in self.copy_of.items() if w in listed)
        self.assertEqual(usual, listed)
        # Then the whole names, one syllable per character.
        names = {w: r for w, r in lines.items() if " " in r}
        self.assertEqual(sorted(w for w, _ in list_entries("name_readings.txt")), sorted(w for w in names if w in
                         {n for n, _ in list_entries("name_readings.txt")}))
        self.assertTrue(all(len(r.split()) == len(w) for w, r in names.items()))
        for word, py in (("翟", "zhai2"), ("繁", "po2"), ("隗", "wei3"), ("宓", "mi4"), ("郇", "xun2"),
                         ("盖", "ge3"), ("乐", "yue4"), ("樂", "yue4")):
            self.assertEqual(usual.get(word), py, word)

    def test_traditional_forms_share_their_simplified_forms_rows(self):
        cases = [("張", "张"), ("劉", "刘"), ("陳", "陈"), ("魯", "鲁"), ("葉", "叶"), ("樂", "乐"),
                 ("歐陽", "欧阳"), ("司馬", "司马"), ("諸葛", "诸葛"), ("長孫", "长孙"), ("中國", "中国"),
                 ("廣東", "广东"), ("瀋陽", "沈阳"), ("萬俟", "万俟"), ("甯", "宁"), ("瓊", "琼"), ("聯", "联"),
                 ("臺", "台"), ("華東", "华东"), ("解放軍", "解放军")]
        for traditional, simplified in cases:
            self.assertEqual(self.copy_of.get(traditional), simplified, traditional)
        # A traditional form that is a surname of its own keeps its own rows.
        for own in ("於", "沈", "范"):
            self.assertNotIn(own, self.copy_of, own)
        runs = {(w, py): numbers for w, py, numbers in runs_of(self.rows)}
        for traditional, simplified in self.copy_of.items():
            mine = sorted((py, numbers) for (w, py), numbers in runs.items() if w == traditional)
            theirs = sorted((py, numbers) for (w, py), numbers in runs.items() if w == simplified)
            self.assertEqual(mine, theirs, traditional)

    def test_places_read_as_their_names_are_said(self):
        readings = {word: py for _, word, py, *_ in self.rows}
        cases = [("重庆", "chong2qing4"), ("长春", "chang2chun1"), ("长沙", "chang2sha1"),
                 ("厦门", "xia4men2"), ("西藏", "xi1zang4"), ("内蒙古", "nei4meng3gu3"),
                 ("陕西", "shan3xi1"), ("香港", "xiang1gang3"), ("广西", "guang3xi1"),
                 ("济南", "ji3nan2"), ("哈尔滨", "ha1er3bin1")]
        for word, py in cases:
            self.assertEqual(readings.get(word), py, word)

    def test_decoy_holds_no_marker(self):
        self.assertNotIn(MARKER, "\n".join(lines_of("dbctrs7.txt")))


class GivenNameReadingTest(unittest.TestCase):
    def test_the_usual_reading_in_names_comes_first(self):
        first = {}
        for line in lines_of("chinaword.txt"):
            _, word, spell = line.split("\t")
            first.setdefault(word, spell)
        cases = [(w, py) for w, py in list_entries("given_name_readings.txt")]
        cases += [("長", "chang2"), ("曾", "zeng1"), ("陽", "yang2")]  # traditional forms read as theirs
        for word, py in cases:
            self.assertEqual(first.get(word), py, word)


class ContainerTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def zzh(self, *args):
        run = subprocess.run([ARGS.zzh, *args], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_packed_container_carries_the_table(self):
        source = os.path.join(self.tmp.name, "table.tsv")
        self.zzh("table", "export", ARGS.wincon, source)
        self.assertEqual(self.read(source), self.read(os.path.join(ARGS.refdata, TABLE)))

    def shipped_plain(self):
        plain = os.path.join(self.tmp.name, "shipped.txt")
        self.zzh("unpack", ARGS.wincon, plain)
        return self.read(plain)

    def numbers(self, names):
        run = subprocess.run([ARGS.zzh, "--data", os.path.dirname(ARGS.wincon), "--format", "tsv"],
                             input="".join(n + "\n" for n in names), capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        return dict(line.split("\t") for line in run.stdout.split("\n") if line)

    def test_traditional_spellings_and_annotations_keep_the_number(self):
        pairs = [("張三", "张三"), ("魯迅", "鲁迅"), ("歐陽修", "欧阳修"), ("司馬遷", "司马迁"),
                 ("錢鍾書", "钱钟书"), ("中國社會科學院", "中国社会科学院"), ("（清）曹雪芹", "曹雪芹"),
                 ("[清]曹雪芹著", "曹雪芹"), ("〔美〕马克·吐温著", "马克·吐温"), ("瓊瑤", "琼瑶"), ("幾米", "几米"),
                 ("無名氏", "无名氏"), ("聖嚴", "圣严"), ("證嚴", "证严"), ("隱地", "隐地"), ("漢寶德", "汉宝德"),
                 ("臺靜農", "台静农"), ("聯經出版事業公司", "联经出版事业公司"), ("萬俟卨", "万俟卨"),
                 ("顧頡剛", "顾颉刚"), ("甯調元", "宁调元"),
                 # Hong Kong's and OpenCC's own forms of a single character: 衞 for the surname 卫.
                 ("衞斯理", "卫斯理"), ("羣衆出版社", "群众出版社")]
        got = self.numbers([n for pair in pairs for n in pair])
        for a, b in pairs:
            self.assertTrue(got[a], a)
            self.assertEqual(got[a], got[b], a)

    def test_common_bodies_spread(self):
        pairs = [("中国社会科学院", "中国社会科学出版社"), ("北京大学", "北京大学出版社")]
        got = self.numbers([n for pair in pairs for n in pair])
        for a, b in pairs:
            self.assertNotEqual(got[a], got[b], a)

    def test_surnames_and_bodies_take_the_surname_reading(self):
        cases = [("重庆出版社", "C"), ("长沙市图书馆", "C"), ("长江日报社", "C"), ("尉缭", "W"), ("尉迟恭", "Y"),
                 ("洗星海", "X"), ("厦门大学", "X")]
        got = self.numbers([n for n, _ in cases])
        for name, letter in cases:
            self.assertEqual(got[name][:1], letter, name)

    def first_parts(self, names):
        """{name: (the surname part and its reading, the given name's first syllable)} from the
        process text."""
        run = subprocess.run([ARGS.zzh, "--data", os.path.dirname(ARGS.wincon), "--format", "jsonl"],
                             input="".join(n + "\n" for n in names), capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        out = {}
        for line in run.stdout.split("\n"):
            if line:
                answer = json.loads(line)
                head = re.search(r'第一部分"(.+?)"首汉字读音为“(.+?)”', answer["process"])
                given = re.search(r'第二部分".+?"首汉字拼音为“(.+?)”', answer["process"])
                out[answer["name"]] = (head and head.groups(), given and given.group(1))
        return out

    def test_bodies_read_as_words_and_given_names_as_names(self):
        cases = [("解放日报社", ("解放", "jie3fang4"), None), ("秘鲁国家图书馆", ("秘鲁", "mi4lu3"), None),
                 ("句容市图书馆", ("句容", "ju4rong2"), None), ("华东师范大学", ("华东", "hua2dong1"), None),
                 ("华夏出版社", ("华夏", "hua2xia4"), None), ("华中科技大学", ("华中", "hua2zhong1"), None),
                 ("宁波出版社", ("宁波", "ning2bo1"), None),
                 ("王重阳", ("王", "wang2"), "CHONG"), ("陈省身", ("陈", "chen2"), "XING"),
                 ("李调元", ("李", "li3"), "TIAO"), ("岑参", ("岑", "cen2"), "SHEN"),
                 ("顧頡剛", ("顧", "gu4"), "JIE"), ("宁调元", ("宁", "ning4"), "TIAO"),
                 ("占旭刚", ("占", "zhan1"), "XU"), ("金日磾", ("金", "jin1"), "MI"),
                 ("郦食其", ("郦", "li4"), "YI"), ("酈食其", ("酈", "li4"), "YI"), ("伍员", ("伍", "wu3"), "YUN"),
                 ("宓子贱", ("宓", "fu2"), "ZI"), ("翟子贱", ("翟", "zhai2"), "ZI"),
                 ("翦伯赞", ("翦", "jian3"), "BO"), ("王重民", ("王", "wang2"), "ZHONG"),
                 # Without a hint a surname read two ways takes its usual reading.
                 ("翟永明", ("翟", "zhai2"), "YONG"), ("繁钦", ("繁", "po2"), "QIN"), ("隗嚣", ("隗", "wei3"), "XIAO"),
                 ("宓新", ("宓", "mi4"), "XIN"), ("郇和", ("郇", "xun2"), "HE"), ("盖伟", ("盖", "ge3"), "WEI"),
                 ("乐毅", ("乐", "yue4"), "YI"), ("樂毅", ("樂", "yue4"), "YI"), ("炅中", ("炅", "gui4"), "ZHONG")]
        got = self.first_parts([n for n, *_ in cases])
        for name, head, given in cases:
            self.assertEqual(got[name][0], head, name)
            if given:
                self.assertEqual(got[name][1], given, name)

    def test_the_packer_checks_the_table_as_table_build_does(self):
        source, wincon, plain = (os.path.join(self.tmp.name, n) for n in ("table.tsv", "wincon.dll", "plain.txt"))
        with open(source, "w", encoding="utf-8") as f:
            f.write(TABLE_HEADER + "\n张\tzhang1\tA\t100\t10\n张\tzhang1\tB\t105\t0\n")
        run = subprocess.run([ARGS.pack, source, os.path.join(ARGS.refdata, "dbctrs7.txt"), wincon, plain],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stderr)
        self.assertIn(f"{source}:3: main number 105 overlaps 100..109 of line 2\n", run.stderr)
        self.assertIn(f"zzh-pack: 1 problem; {wincon} was not written\n", run.stderr)
        self.assertEqual([n for n in (wincon, plain) if os.path.exists(n)], [])

    def test_export_and_build_give_back_the_same_table(self):
        source, wincon, plain = (os.path.join(self.tmp.name, n) for n in ("table.tsv", "wincon.dll", "plain.txt"))
        self.zzh("table", "export", ARGS.wincon, source)
        self.zzh("table", "build", source, wincon)
        self.zzh("unpack", wincon, plain)
        self.assertEqual(self.read(plain), self.shipped_plain())

    def test_loading_tells_the_shipped_table_from_a_changed_one(self):
        data = os.path.dirname(ARGS.wincon)
        run = subprocess.run([ARGS.zzh, "info", "--data", data], capture_output=True, text=True)
        self.assertIn("the shipped open table", run.stdout, run.stderr)
        # The same table with one main number changed is a library's own.
        rows = self.shipped_plain().decode("utf-8").split("\n")
        fields = rows[0].split("\t")
        fields[3] = str(int(fields[3]) + 1)
        rows[0] = "\t".join(fields)
        own = os.path.join(self.tmp.name, "own")
        os.mkdir(own)
        plain = os.path.join(self.tmp.name, "plain.txt")
        with open(plain, "w", encoding="utf-8", newline="") as f:
            f.write("\n".join(rows))
        with open(os.path.join(own, "chinaword.txt"), "wb") as f:
            f.write(self.read(os.path.join(data, "chinaword.txt")))
        subprocess.run([ARGS.zzh, "pack", plain, os.path.join(own, "wincon.dll")], check=True,
                       cwd=ARGS.refdata, capture_output=True)
        run = subprocess.run([ARGS.zzh, "info", "--data", own], capture_output=True, text=True)
        self.assertIn("not the shipped one", run.stdout, run.stderr)


class RegenerationTest(unittest.TestCase):
    def test_generator_reproduces_the_committed_files(self):
        with tempfile.TemporaryDirectory() as out:
            run = subprocess.run([sys.executable, ARGS.regenerate[0], ARGS.regenerate[1], ARGS.refdata, out],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            for name in ("chinaword.txt", TABLE, "usual_readings.txt"):
                with open(os.path.join(out, name), "rb") as a, open(os.path.join(ARGS.refdata, name), "rb") as b:
                    self.assertTrue(a.read() == b.read(), f"{name} differs from a fresh generation")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--refdata", required=True)
    parser.add_argument("--zzh")
    parser.add_argument("--pack", help="the zzh-pack that packed WINCON")
    parser.add_argument("--wincon")
    parser.add_argument("--regenerate", nargs=2, metavar=("GENERATOR", "UNIHAN_DIR"))
    ARGS = parser.parse_args()
    loader = unittest.defaultTestLoader
    if ARGS.regenerate:
        unihan = os.path.join(ARGS.regenerate[1], "Unihan_Readings.txt")
        if not (os.path.exists(unihan) or os.path.exists(unihan + ".bz2")):
            print(f"skipped: {unihan}.bz2 is not installed (Debian package unicode-data)")
            return SKIPPED
        for path, package in (("/usr/share/iso-codes/json/iso_3166-2.json", "iso-codes"),
                              ("/usr/share/opencc/s2t.json", "libopencc-data")):
            if not os.path.exists(path):
                print(f"skipped: {path} is not installed (Debian package {package})")
                return SKIPPED
        if not shutil.which("opencc"):
            print("skipped: opencc is not installed (Debian package opencc)")
            return SKIPPED
        suite = loader.loadTestsFromTestCase(RegenerationTest)
    else:
        suite = unittest.TestSuite(loader.loadTestsFromTestCase(c)
                                   for c in (DictionaryTest, GivenNameReadingTest, TableTest, ContainerTest))
    result = unittest.TextTestRunner(verbosity=1).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
