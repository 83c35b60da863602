# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Outputs that never clobber, containers cut short, and write errors, through the real programs.

Each command writes through a link of its own descriptors (/dev/fd/1, /proc/self/fd/1, a link to
one) instead of putting a file in the link's place; refuses an output that is one of its inputs;
two installs at once leave one install's container beside its own manifest; a container cut at the
end of a row is refused, by loading and by install; a failed write to standard output is said and
exits 1.

usage: hostile_outputs_test.py --zzh PATH --fixtures DIR   (zzh-records beside zzh)
"""

import argparse
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
MARKER = "korvanedatastart\u001d\u001e\u001f"


def old_container(plain, decoy="decoy"):
    """A container as zzh built them before they carried their length: decoy, padding, marker and
    the payload, its first 4,096 code units shifted by their position modulo 97."""
    units = list(plain.encode("utf-16-le"))
    codes = [units[i] | units[i + 1] << 8 for i in range(0, len(units), 2)]
    shifted = [(c + (i + 1) % 97) % 65536 if i < 4096 else c for i, c in enumerate(codes)]
    head = (decoy + "\n\r" * 32 + MARKER).encode("utf-16-le")
    return b"\xff\xfe" + head + b"".join(c.to_bytes(2, "little") for c in shifted)


class zzh_test(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zzh-outputs-test-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.data = self.path("data")
        os.mkdir(self.data)
        for name in ("authors.txt", "chinaword.txt", "dbctrs7.txt"):
            shutil.copy(os.path.join(ARGS.fixtures, name), self.data)
        self.zzh("pack", "authors.txt", "wincon.dll", cwd=self.data)
        self.env = dict(os.environ, XDG_DATA_HOME=self.path("home"), HOME=self.path("home"))
        # The shipped table beside zzh, in the human form that table build and install check, and plain.
        shipped = os.path.join(os.path.dirname(ARGS.zzh), "wincon.dll")
        self.zzh("table", "export", shipped, "human.tsv", check=True)
        self.zzh("unpack", shipped, "plain.txt", check=True)
        with open(self.path("plain.txt"), encoding="utf-8", newline="") as f:
            self.plain = f.read()

    def path(self, *names):
        return os.path.join(self.root, *names)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def installed(self, *args, check=True):
        """zzh run on the installed table (with the fixture's dictionary beside it)."""
        folder = self.path("home", "zzh")
        shutil.copy(self.path("data", "chinaword.txt"), folder)
        return self.zzh("--data", folder, *args, check=check)

    def zzh(self, *args, stdout=subprocess.PIPE, cwd=None, check=False):
        run = subprocess.run([ARGS.zzh, *args], stdout=stdout, stderr=subprocess.PIPE, cwd=cwd or self.root,
                             env=getattr(self, "env", None), timeout=120)
        if check:
            self.assertEqual(run.returncode, 0, run.stderr.decode())
        return run


class outputs(zzh_test):
    def commands(self, out):
        """Each command that writes a file, with OUT for its output."""
        self.write("names.csv", "著者\n张三\n")
        return [
            ["table", "export", "data/wincon.dll", out],
            ["unpack", "data/wincon.dll", out],
            ["table", "build", "human.tsv", out],
            ["--data", "data", "sheet", "names.csv", out],
        ]

    def test_a_link_of_the_own_descriptors_is_written_through(self):
        os.symlink("/proc/self/fd/1", self.path("stdout"))
        wanted = []
        for args in self.commands("expected"):
            self.zzh(*args, check=True)
            wanted.append(self.read("expected"))
        for link in ("stdout", "/proc/self/fd/1", "/dev/fd/1"):
            for args, bytes_wanted in zip(self.commands(link), wanted):
                with self.subTest(link=link, command=args[:2]):
                    with open(self.path("out"), "wb") as out:
                        run = self.zzh(*args, stdout=out)
                    self.assertEqual(run.returncode, 0, run.stderr.decode())
                    self.assertEqual(self.read("out"), bytes_wanted)
                    self.assertEqual(os.readlink(self.path("stdout")), "/proc/self/fd/1")
                    # Standard output opened to append (>>) gets the bytes after what it holds.
                    with open(self.path("out"), "ab") as out:
                        run = self.zzh(*args, stdout=out)
                    self.assertEqual(run.returncode, 0, run.stderr.decode())
                    self.assertEqual(self.read("out"), bytes_wanted + bytes_wanted)

    def inputs(self):
        """The inputs of the cases below, made anew."""
        for name in ("v.csv", "v.mrc", "w.dll", "link.csv", "hard.dll", "t.tsv", "readings.txt"):
            if os.path.lexists(self.path(name)):
                os.remove(self.path(name))
        self.write("v.csv", "著者,著者号\n张三,Z730\n")
        self.write("v.mrc", "<record/>")
        self.write("readings.txt", "曾=zeng1\n")
        shutil.copy(self.path("data", "wincon.dll"), self.path("w.dll"))
        os.symlink("v.csv", self.path("link.csv"))
        os.link(self.path("w.dll"), self.path("hard.dll"))
        shutil.copy(self.path("data", "dbctrs7.txt"), self.root)
        shutil.copy(self.path("data", "chinaword.txt"), self.path("data", "chinaword.bak"))

    def test_an_output_that_is_an_input_is_refused_and_nothing_is_written(self):
        cases = [
            (["table", "learn", "--output", "v.csv", "v.csv"], "v.csv"),
            (["table", "learn", "--output", "t.tsv", "--report", "v.csv", "v.csv"], "v.csv"),
            (["table", "learn", "--output", "t.tsv", "--report", "t.tsv", "v.csv"], "v.csv"),
            (["sheet", "v.csv", "v.csv"], "v.csv"),
            (["sheet", "v.csv", "link.csv"], "v.csv"),
            (["sheet", "--data", "data", "v.csv", "data/chinaword.txt"], "data/chinaword.txt"),
            (["marc", "v.mrc", "v.mrc"], "v.mrc"),
            (["marc", "--readings", "readings.txt", "v.mrc", "readings.txt"], "readings.txt"),
            (["table", "export", "w.dll", "w.dll"], "w.dll"),
            (["table", "export", "w.dll", "hard.dll"], "w.dll"),
            (["table", "build", "human.tsv", "human.tsv"], "human.tsv"),
            (["unpack", "w.dll", "w.dll"], "w.dll"),
            (["pack", "plain.txt", "plain.txt"], "plain.txt"),
            (["pack", "plain.txt", "dbctrs7.txt"], "dbctrs7.txt"),
        ]
        for args, kept in cases:
            with self.subTest(args=args):
                self.inputs()
                before = {name: self.read(name) for name in os.listdir(self.root)
                          if os.path.isfile(self.path(name))}
                run = self.zzh("--data", "data", *args)
                self.assertEqual(run.returncode, 2, run.stderr.decode())
                self.assertRegex(run.stderr.decode(), r"^zzh: .*(is the input|name the same file) .*; nothing was written\n$")
                after = {name: self.read(name) for name in os.listdir(self.root) if os.path.isfile(self.path(name))}
                self.assertEqual(after, before)
                self.assertTrue(os.path.islink(self.path("link.csv")))
                self.assertEqual(self.read(os.path.join("data", "chinaword.txt")),
                                 self.read(os.path.join("data", "chinaword.bak")))
        # The installed table installed again is the same file.
        self.zzh("table", "install", "human.tsv", check=True)
        installed = self.path("home", "zzh", "wincon.dll")
        run = self.zzh("table", "install", installed)
        self.assertEqual(run.returncode, 2, run.stderr.decode())
        self.assertIn("is the input", run.stderr.decode())

    def test_two_installs_at_once_leave_one_install_whole(self):
        # Two tables of different sizes: the shipped one and one without its last row.
        shutil.copy(self.path("human.tsv"), self.path("one.txt"))
        with open(self.path("human.tsv"), encoding="utf-8") as f:
            self.write("two.txt", "".join(f.readlines()[:-1]))
        for name in ("one", "two"):
            self.zzh("table", "build", name + ".txt", name + ".dll", check=True)
        container = self.path("home", "zzh", "wincon.dll")
        for _ in range(15):
            runs = [subprocess.Popen([ARGS.zzh, "table", "install", name + ".dll"], cwd=self.root, env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE) for name in ("one", "two")]
            for run in runs:
                self.assertEqual(run.wait(timeout=60), 0, run.stderr.read().decode())
                run.stderr.close()
            with open(container, "rb") as f:
                installed = f.read()
            with open(container + ".manifest", encoding="utf-8") as f:
                manifest = f.read()
            self.assertIn("size %d\n" % len(installed), manifest)
            self.assertIn("sha256 %s\n" % hashlib.sha256(installed).hexdigest(), manifest)
            run = self.installed("张三")
            self.assertEqual(run.stderr, b"")


class cut_containers(zzh_test):
    def rows_cut(self, container_bytes):
        """The container with its last row left off, exactly at the end of the row before."""
        last_row = self.plain.splitlines(keepends=True)[-1]
        return container_bytes[: len(container_bytes) - 2 * len(last_row)]

    def test_a_container_cut_at_the_end_of_a_row_is_refused(self):
        self.zzh("table", "build", "human.tsv", "built.dll", check=True)
        whole = self.read("built.dll")
        shutil.copy(self.path("data", "chinaword.txt"), self.root)
        self.write("wincon.dll", self.rows_cut(whole))
        run = self.zzh("--data", ".", "张三")
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stdout, b"")
        self.assertIn("数据库遭到破坏，请重新安装本系统进行修复!", run.stderr.decode())
        run = self.zzh("table", "install", "wincon.dll")
        self.assertEqual(run.returncode, 1)
        self.assertIn("nothing was installed", run.stderr.decode())
        self.assertFalse(os.path.exists(self.path("home", "zzh", "wincon.dll")))
        self.assertEqual(self.zzh("table", "export", "wincon.dll", "out.tsv").returncode, 1)
        self.assertFalse(os.path.exists(self.path("out.tsv")))
        self.assertEqual(self.zzh("unpack", "wincon.dll", "out.txt").returncode, 1)

    def test_containers_built_before_their_length_was_carried_are_read(self):
        shutil.copy(self.path("data", "chinaword.txt"), self.root)
        self.zzh("table", "build", "human.tsv", "wincon.dll", check=True)
        packed = self.zzh("--data", ".", "张三", check=True)
        self.write("wincon.dll", old_container(self.plain))
        run = self.zzh("--data", ".", "张三", check=True)
        self.assertEqual(run.stdout, packed.stdout)
        self.zzh("table", "install", "wincon.dll", check=True)
        self.assertEqual(self.installed("张三").stdout, run.stdout)
        # Installed, and then cut at the end of a row: its manifest tells, at start too.
        installed = self.path("home", "zzh", "wincon.dll")
        with open(installed, "rb") as f:
            whole = f.read()
        last_row = self.plain.splitlines(keepends=True)[-1]
        with open(installed, "wb") as f:
            f.write(whole[: len(whole) - 2 * len(last_row)])
        cut = self.installed("张三", check=False)
        self.assertEqual((cut.returncode, cut.stdout), (1, b""), cut.stderr.decode())
        self.assertIn("数据库遭到破坏，请重新安装本系统进行修复!", cut.stderr.decode())
        with open(installed, "wb") as f:
            f.write(whole)
        # Without its last line end, loading refuses it, and so does install.
        self.write("wincon.dll", old_container(self.plain[:-1]))
        self.assertEqual(self.zzh("--data", ".", "张三").returncode, 1)
        run = self.zzh("table", "install", "wincon.dll")
        self.assertEqual(run.returncode, 1, run.stderr.decode())
        self.assertIn("nothing was installed", run.stderr.decode())
        self.assertEqual(self.installed("张三").stdout, packed.stdout)


class write_errors(zzh_test):
    def test_a_failed_write_to_standard_output_is_said_and_exits_1(self):
        self.write("names.csv", "著者\n张三\n")
        self.write("record.xml", '<record xmlns="http://www.loc.gov/MARC21/slim"><leader>00000nam  2200000   4500'
                                 '</leader><datafield tag="701" ind1=" " ind2="0"><subfield code="a">张三</subfield>'
                                 '</datafield><datafield tag="905" ind1=" " ind2=" "><subfield code="e">Z1</subfield>'
                                 "</datafield></record>")
        cases = [["张三"], ["info"], ["--help"], ["--version"], ["table", "--help"], ["sheet", "--help"],
                 ["marc", "--check", "record.xml"], ["marc", "--check", "--format", "jsonl", "record.xml"]]
        for args in cases:
            with self.subTest(args=args):
                with open("/dev/full", "wb") as full:
                    run = self.zzh("--data", "data", *args, stdout=full) if args[0] in ("张三", "marc") else \
                        self.zzh(*args, stdout=full)
                self.assertEqual(run.returncode, 1, run.stderr.decode())
                self.assertRegex(run.stderr.decode(),
                                 r"(^|\n)zzh: cannot write standard output: No space left on device\n$")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--zzh", required=True)
    parser.add_argument("--fixtures", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
