# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Hostile standard input, and loading that writes no file, for the zzh tool.

Every run packs the fixture tables into a fresh folder and points TMPDIR at a fresh empty folder,
which must still be empty when zzh has ended, whatever happened: the author number table is decoded
in memory.

usage: hostile_input_test.py --zzh PATH --fixtures DIR
"""

import argparse
import json
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
NUMBER = re.compile(r"^([A-Z]?[0-9]{3,}(\.91)?)?$")
EMPTY_PROCESS = "将阿拉伯数字转换成中文汉字，按规则替换专号词,并去除里面的所有非汉字,结果为：“”！\n"

# (label, input line without its line feed, number wanted)
HOSTILE_LINES = [
    ("invalid UTF-8 only", b"\xff\xfe\xc0\xaf\x80", ""),
    ("invalid UTF-8 inside a name", b"\xe5\xbc\xa0\xff\xe4\xb8\x89", "Z730"),
    ("a truncated sequence at the end", b"\xe5\xbc\xa0\xe4\xb8\x89\xe4\xb8", "Z730"),
    ("NUL bytes", b"\x00\xe5\xbc\xa0\x00\xe4\xb8\x89\x00", "Z730"),
    ("outside the BMP", "𠀀张🙂三".encode(), "Z730"),
    ("lone surrogates as CESU bytes", b"\xed\xa0\x80\xe5\xbc\xa0\xe4\xb8\x89\xed\xb0\x80", "Z730"),
    ("a byte-order mark", "\ufeff张三".encode(), "Z730"),
    ("only role words", "主编".encode(), "000"),
    ("only digits", b"2008", "000"),
    ("only punctuation", "，。！？、（）《》…—·!?.,;:'\"\\-".encode(), ""),
    ("only spaces and tabs", b"  \t  ", ""),
    ("a lone CR", b"\r", ""),
    ("an empty line", b"", ""),
]


def packed_folder(root):
    data = os.path.join(root, "data")
    os.mkdir(data)
    for name in ("authors.txt", "chinaword.txt", "dbctrs7.txt"):
        shutil.copy(os.path.join(ARGS.fixtures, name), data)
    subprocess.run([ARGS.zzh, "pack", "authors.txt", "wincon.dll"], cwd=data, check=True)
    return data


class zzh_run(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zzh-cli-test-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.data = packed_folder(self.root)
        self.tmp = os.path.join(self.root, "tmp")
        os.mkdir(self.tmp)

    def run_zzh(self, args, stdin=b"", tmpdir=None, cwd=None):
        env = dict(os.environ, TMPDIR=tmpdir or self.tmp)
        done = subprocess.run([ARGS.zzh, "--data", self.data] + args, input=stdin, env=env,
                              capture_output=True, timeout=120, cwd=cwd)
        self.assertEqual(os.listdir(self.tmp), [], "a file was written to the temporary folder")
        return done


class hostile_input(zzh_run):
    def test_every_hostile_line_gets_its_line(self):
        stdin = b"\n".join(line for _, line, _ in HOSTILE_LINES) + b"\n"
        tsv = self.run_zzh([], stdin)
        # Every line is answered; the lines that are not valid UTF-8 make the exit status 1.
        self.assertEqual(tsv.returncode, 1, tsv.stderr)
        rows = tsv.stdout.split(b"\n")
        self.assertEqual(rows[-1], b"")
        self.assertEqual(len(rows) - 1, len(HOSTILE_LINES))
        for (label, _, want), row in zip(HOSTILE_LINES, rows):
            name, number = row.decode("utf-8").rsplit("\t", 1)
            self.assertEqual(number, want, label)
        jsonl = self.run_zzh(["--format", "jsonl"], stdin)
        self.assertEqual(jsonl.returncode, 1, jsonl.stderr)
        objects = [json.loads(line) for line in jsonl.stdout.decode("utf-8").splitlines()]
        self.assertEqual(len(objects), len(HOSTILE_LINES))
        for (label, _, want), obj in zip(HOSTILE_LINES, objects):
            self.assertEqual(obj["number"], want, label)
            self.assertTrue(obj["process"].endswith("\n"), label)

    def test_a_line_of_a_million_characters(self):
        # Too long to number (its process text would grow with the square of its length): an empty
        # number and a word on standard error; the next line is still answered, in bounded memory.
        stdin = ("张" * 1000000 + "\n" + "a" * 1000000 + "张三\n张三\n").encode()
        done = self.run_zzh([], stdin)
        self.assertEqual(done.returncode, 0, done.stderr)
        rows = done.stdout.decode("utf-8").split("\n")
        self.assertEqual(len(rows), 4)
        self.assertEqual(rows[0], "张" * 1000000 + "\t")
        self.assertEqual(rows[1], "a" * 1000000 + "张三\tZ730")  # long, but short once prepared
        self.assertEqual(rows[2], "张三\tZ730")
        self.assertIn("line 1: more than 1000 Chinese characters", done.stderr.decode("utf-8"))
        peak_kib = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        self.assertLess(peak_kib, 1024 * 1024, "peak memory of a run")

    def test_a_line_of_millions_of_characters_is_cut_while_it_is_read(self):
        # Far over what any name needs: refused as too long before it is prepared, its start echoed
        # up to a whole character (never read as not valid), the next line answered.
        cases = [
            ("Latin letters before a name", [], b"a" * 5000000 + "张三".encode()),
            ("UTF-8 of three bytes", [], "张".encode() * 1700000 + b"x"),
            ("UTF-8 of four bytes", [], "𠀀".encode() * 1300000 + b"x"),
            ("GB18030 of two bytes", ["--encoding", "gb18030"], "张".encode("gb18030") * 2500001),
            ("GB18030 of four bytes", ["--encoding", "gb18030"], "\u3400".encode("gb18030") * 1250001),
        ]
        for label, options, line in cases:
            done = self.run_zzh(options, line + b"\n" + "张三".encode(options and "gb18030" or "utf-8") + b"\n")
            self.assertEqual(done.returncode, 0, label + ": " + done.stderr.decode("utf-8")[:200])
            rows = done.stdout.decode("utf-8").split("\n")
            self.assertEqual(len(rows), 3, label)
            echoed, number = rows[0].rsplit("\t", 1)
            self.assertEqual(number, "", label)
            whole = line.decode(options and "gb18030" or "utf-8")
            self.assertTrue(whole.startswith(echoed), label)
            self.assertLess(len(echoed), len(whole), label)
            self.assertEqual(rows[1], "张三\tZ730", label)
            self.assertEqual(done.stderr.decode("utf-8"),
                             "zzh: line 1: more than 1024000 UTF-16 code units as typed; not numbered\n", label)

    def test_long_names_up_to_the_limit_are_numbered_whole(self):
        name = "张" * 1000
        done = self.run_zzh(["--format", "jsonl", name])
        self.assertEqual(done.returncode, 0, done.stderr)
        row = json.loads(done.stdout)
        self.assertRegex(row["number"], NUMBER)
        self.assertNotEqual(row["number"], "")
        self.assertIn("把“" + name + "”分为“张”和“" + name[1:] + "”两部分进行检索，结果命中！\n", row["process"])

    def test_a_hundred_thousand_empty_lines(self):
        done = self.run_zzh(["--format", "jsonl"], b"\n" * 100000)
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.decode("utf-8").split("\n")
        self.assertEqual(lines[-1], "")
        self.assertEqual(len(lines) - 1, 100000)
        want = {"name": "", "number": "", "process": EMPTY_PROCESS}
        self.assertTrue(all(json.loads(line) == want for line in lines[:-1]))


class no_file_written(zzh_run):
    def spoil(self, name, how):
        path = os.path.join(self.data, name)
        os.remove(path)
        if how == "directory":
            os.mkdir(path)
        elif how is not None:
            with open(path, "wb") as f:
                f.write(how)

    def test_none_on_every_exit_path(self):
        # (label, file, how it is spoilt, exit status wanted, text wanted on standard error)
        cases = [
            ("all files present", None, None, 0, ""),
            ("dictionary missing", "chinaword.txt", None, 1, "汉字库遭到破坏"),
            ("dictionary a directory", "chinaword.txt", "directory", 1, "汉字库遭到破坏"),
            ("container without marker", "wincon.dll", b"\xff\xfen\x00o\x00", 1, "数据库遭到破坏"),
            ("container with an empty table", "wincon.dll",
             "\ufeffkorvanedatastart\x1d\x1e\x1f".encode("utf-16-le"), 1, "汉字库遭到破坏"),
            ("container an odd number of bytes", "wincon.dll", b"\xff\xfe\x00", 1, "数据库遭到破坏"),
            ("container a directory", "wincon.dll", "directory", 1, "数据库遭到破坏"),
            ("container missing", "wincon.dll", None, 1, "没有找到wincon.dll"),
        ]
        for label, name, how, status, text in cases:
            with self.subTest(label):
                self.setUp()
                if name:
                    self.spoil(name, how)
                done = self.run_zzh(["张三"])
                self.assertEqual(done.returncode, status, label)
                self.assertIn(text, done.stderr.decode("utf-8"), label)

    def test_existing_files_in_the_temporary_folder_are_left_alone(self):
        target = os.path.join(self.root, "target")
        with open(target, "wb") as f:
            f.write(b"keep")
        links = [os.path.join(self.tmp, "zzh-%016x.tmp" % i) for i in range(16)]
        for link in links:
            os.symlink(target, link)
        env = dict(os.environ, TMPDIR=self.tmp)
        done = subprocess.run([ARGS.zzh, "--data", self.data, "张三"], env=env, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(sorted(os.listdir(self.tmp)), sorted(os.path.basename(l) for l in links))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"keep")

    def test_no_temporary_folder_needed(self):
        # TMPDIR a missing folder or a file: the numbers are right, and neither the current folder nor
        # the data folder gains a file.
        here = os.path.join(self.root, "here")
        os.mkdir(here)
        not_a_folder = os.path.join(self.root, "tmp-file")
        with open(not_a_folder, "wb") as f:
            f.write(b"keep")
        data_before = sorted(os.listdir(self.data))
        for tmpdir in (os.path.join(self.root, "missing"), not_a_folder):
            with self.subTest(tmpdir):
                done = self.run_zzh(["张三"], tmpdir=tmpdir, cwd=here)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stdout, "张三\tZ730\n".encode())
                self.assertEqual(done.stderr, b"")
                self.assertEqual(os.listdir(here), [])
                self.assertEqual(sorted(os.listdir(self.data)), data_before)
        with open(not_a_folder, "rb") as f:
            self.assertEqual(f.read(), b"keep")

if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--zzh", required=True)
    parser.add_argument("--fixtures", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
