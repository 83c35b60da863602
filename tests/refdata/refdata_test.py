# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Validates the shipped reference files in refdata/: the dictionary, the plain author number table,
the decoy and the container that the build packs. With --regenerate it instead runs the generator
into a temp dir and compares byte for byte (exit 77, skipped, when Unihan is not installed).

Usage: refdata_test.py --refdata DIR --zzh PATH --wincon PATH [--regenerate GENERATOR UNIHAN_DIR]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

ARGS = None
SKIPPED = 77
SUB_TABLES = (0, 2, 3, 5, 10)
INT16_MAX = 32767
MARKER = "korvanedatastart"


def lines_of(name):
    with open(os.path.join(ARGS.refdata, name), "rb") as f:
        data = f.read()
    assert not data.startswith(b"\xef\xbb\xbf"), f"{name} starts with a byte-order mark"
    assert b"\r" not in data, f"{name} has a carriage return"
    assert data.endswith(b"\n"), f"{name} does not end with a line feed"
    return data.decode("utf-8").split("\n")[:-1]


def list_entries(name):
    return [line.split("\t") for line in lines_of(name)[1:] if line and not line.startswith("#")]


def decoded(py, no, ff):
    value = no - ff - len(py) - ord(py[0]) - (ord(py[-2]) if len(py) > 1 else 0)
    return (value + 32768) % 65536 - 32768  # the engine's 16-bit integer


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
        for n, line in enumerate(lines_of("zzhmk.txt"), 1):
            fields = line.split("\t")
            assert len(fields) == 5, f"zzhmk.txt:{n}: expected 5 columns, got {len(fields)}"
            word, py, sc, no, ff = fields
            cls.rows.append((n, word, py, sc, int(no), int(ff)))

    def test_columns(self):
        for n, word, py, sc, no, ff in self.rows:
            where = f"zzhmk.txt:{n}"
            self.assertTrue(word and all(0x4E00 <= ord(c) <= 0x9FA5 for c in word), where)
            self.assertRegex(py, r"^(?:[a-z]+[1-4]?)+$", where)
            self.assertRegex(sc, r"^[A-Z]+$", where)
            self.assertIn(ff, SUB_TABLES, where)

    def test_readings_ascend_in_code_unit_order(self):
        for (_, _, a, *_), (n, _, b, *_) in zip(self.rows, self.rows[1:]):
            self.assertLessEqual(a.encode("utf-16-be"), b.encode("utf-16-be"), f"zzhmk.txt:{n}")

    def test_each_surname_reading_has_contiguous_rows_and_segments_from_a(self):
        last = {}
        for n, word, py, sc, *_ in self.rows:
            key = (word, py)
            if key in last:
                prev_n, prev_sc = last[key]
                self.assertEqual(prev_n, n - 1, f"zzhmk.txt:{n}: rows of {word} {py} are apart")
                self.assertLess(prev_sc, sc, f"zzhmk.txt:{n}: segments out of order")
            else:
                self.assertEqual(sc, "A", f"zzhmk.txt:{n}: first segment of {word} {py}")
            last[key] = (n, sc)

    def test_main_numbers_ascend_per_letter_with_room_for_sub_numbers(self):
        end = {}
        for n, word, py, sc, no, ff in self.rows:
            where = f"zzhmk.txt:{n}"
            number = decoded(py, no, ff)
            self.assertGreaterEqual(number, 0, where)
            self.assertLessEqual(number + 9, INT16_MAX, where)
            if py[0] in end:
                self.assertGreater(number, end[py[0]], f"{where}: overlaps the row before")
            end[py[0]] = number + max(ff, 1) - 1
            self.assertLessEqual(end[py[0]], 999, f"{where}: more than three digits")

    def test_curated_entries_are_present(self):
        words = {word for _, word, *_ in self.rows}
        expected = [w for (w,) in list_entries("hundred_surnames.txt") + list_entries("modern_surnames.txt")]
        expected += [w for w, _ in list_entries("compound_surnames.txt") + list_entries("corporate_heads.txt")]
        self.assertEqual([w for w in expected if w not in words], [])

    def test_chooser_opens_exactly_for_the_surnames_read_two_ways(self):
        readings = {}
        for _, word, py, *_ in self.rows:
            changes = readings.setdefault(word, [])
            if not changes or changes[-1] != py:
                changes.append(py)
        listed = {w: r.split() for w, r in list_entries("surname_readings.txt")}
        for word, pys in listed.items():
            self.assertEqual(readings.get(word), sorted(pys, key=lambda p: p.encode("utf-16-be")), word)
        self.assertEqual([w for w, r in readings.items() if len(r) > 1 and len(listed.get(w, [])) < 2], [])
        for word, py in list_entries("compound_surnames.txt") + list_entries("corporate_heads.txt"):
            self.assertEqual(readings[word], [py], word)

    def test_decoy_holds_no_marker(self):
        self.assertNotIn(MARKER, "\n".join(lines_of("dbctrs7.txt")))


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

    def test_packed_container_carries_the_plain_table(self):
        plain = os.path.join(self.tmp.name, "plain.txt")
        self.zzh("unpack", ARGS.wincon, plain)
        self.assertEqual(self.read(plain), self.read(os.path.join(ARGS.refdata, "zzhmk.txt")))

    def test_export_and_build_give_back_the_same_table(self):
        source, wincon, plain = (os.path.join(self.tmp.name, n) for n in ("table.tsv", "wincon.dll", "plain.txt"))
        self.zzh("table", "export", ARGS.wincon, source)
        self.zzh("table", "build", source, wincon)
        self.zzh("unpack", wincon, plain)
        self.assertEqual(self.read(plain), self.read(os.path.join(ARGS.refdata, "zzhmk.txt")))


class RegenerationTest(unittest.TestCase):
    def test_generator_reproduces_the_committed_files(self):
        with tempfile.TemporaryDirectory() as out:
            run = subprocess.run([sys.executable, ARGS.regenerate[0], ARGS.regenerate[1], ARGS.refdata, out],
                                 capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stderr)
            for name in ("chinaword.txt", "zzhmk.txt"):
                with open(os.path.join(out, name), "rb") as a, open(os.path.join(ARGS.refdata, name), "rb") as b:
                    self.assertTrue(a.read() == b.read(), f"{name} differs from a fresh generation")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--refdata", required=True)
    parser.add_argument("--zzh")
    parser.add_argument("--wincon")
    parser.add_argument("--regenerate", nargs=2, metavar=("GENERATOR", "UNIHAN_DIR"))
    ARGS = parser.parse_args()
    loader = unittest.defaultTestLoader
    if ARGS.regenerate:
        unihan = os.path.join(ARGS.regenerate[1], "Unihan_Readings.txt")
        if not (os.path.exists(unihan) or os.path.exists(unihan + ".bz2")):
            print(f"skipped: {unihan}.bz2 is not installed (Debian package unicode-data)")
            return SKIPPED
        suite = loader.loadTestsFromTestCase(RegenerationTest)
    else:
        suite = unittest.TestSuite(loader.loadTestsFromTestCase(c)
                                   for c in (DictionaryTest, TableTest, ContainerTest))
    result = unittest.TextTestRunner(verbosity=1).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
