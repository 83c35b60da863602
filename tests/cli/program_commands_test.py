# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""zzh marc, zzh sheet and zzh serve through the real zzh, which runs zzh-records and zzh-serve.

The programs are found beside zzh or in ../libexec/zzh, get zzh's arguments unchanged (with the
data folder given before the command's word) and take its
place (their exit status and signals are their own); a missing one is named with its package.

usage: program_commands_test.py --zzh PATH --records PATH --serve PATH --fixtures DIR
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
import urllib.request

ARGS = None


class programs(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zzh-programs-test-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.data = os.path.join(self.root, "data")
        os.mkdir(self.data)
        for name in ("authors.txt", "chinaword.txt", "dbctrs7.txt"):
            shutil.copy(os.path.join(ARGS.fixtures, name), self.data)
        subprocess.run([ARGS.zzh, "pack", "authors.txt", "wincon.dll"], cwd=self.data, check=True)

    def layout(self, records, serve, folder):
        """A copy of zzh in ROOT/bin, with the programs in FOLDER (bin or libexec/zzh) when asked."""
        bin_folder = os.path.join(self.root, "bin")
        os.makedirs(bin_folder, exist_ok=True)
        shutil.copy(ARGS.zzh, bin_folder)
        programs_folder = os.path.join(self.root, folder)
        os.makedirs(programs_folder, exist_ok=True)
        for wanted, program in ((records, ARGS.records), (serve, ARGS.serve)):
            if wanted:
                shutil.copy(program, programs_folder)
        return os.path.join(bin_folder, "zzh")

    def run_zzh(self, zzh, *args):
        return subprocess.run([zzh, *args], capture_output=True, text=True, timeout=60)

    def test_sheet_runs_zzh_records_with_the_arguments_unchanged(self):
        sheet_in = os.path.join(self.root, "in.csv")
        with open(sheet_in, "w", encoding="utf-8") as f:
            f.write("著者\n张三\n")
        for folder in ("bin", "libexec/zzh"):
            with self.subTest(folder=folder):
                shutil.rmtree(os.path.join(self.root, "bin"), ignore_errors=True)
                shutil.rmtree(os.path.join(self.root, "libexec"), ignore_errors=True)
                zzh = self.layout(True, False, folder)
                sheet_out = os.path.join(self.root, "out.csv")
                run = self.run_zzh(zzh, "sheet", "--data", self.data, "--into", "号", sheet_in, sheet_out)
                self.assertEqual(run.returncode, 0, run.stderr)
                with open(sheet_out, encoding="utf-8-sig") as f:
                    self.assertEqual(f.read().splitlines(), ["著者,号", "张三,Z730"])
                # The data folder given before the command's word is the program's too.
                os.remove(sheet_out)
                run = self.run_zzh(zzh, "--data", self.data, "sheet", "--into", "号", sheet_in, sheet_out)
                self.assertEqual(run.returncode, 0, run.stderr)
                with open(sheet_out, encoding="utf-8-sig") as f:
                    self.assertEqual(f.read().splitlines(), ["著者,号", "张三,Z730"])
                # zzh's options before the command's word, and the program's own usage status.
                run = self.run_zzh(zzh, "--format", "tsv", "marc", "--help")
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertIn("Usage: zzh marc [OPTIONS] IN [OUT]", run.stdout)
                run = self.run_zzh(zzh, "marc", "--check")
                self.assertEqual(run.returncode, 2, run.stderr)

    def test_serve_becomes_zzh_serve_and_stops_on_sigterm_with_its_status(self):
        zzh = self.layout(False, True, "bin")
        service = subprocess.Popen([zzh, "serve", "--listen", "127.0.0.1:0", "--timeout", "2",
                                    "--data", self.data], stderr=subprocess.PIPE, text=True)
        self.addCleanup(service.kill)
        line = service.stderr.readline()
        match = re.search(r"serving http://127\.0\.0\.1:(\d+)/", line)
        self.assertTrue(match, line)
        # The same process, now the service's program.
        self.assertEqual(os.path.basename(os.readlink(f"/proc/{service.pid}/exe")), "zzh-serve")
        query = urllib.parse.quote("张三")
        with urllib.request.urlopen(f"http://127.0.0.1:{match[1]}/api/v1/number?name={query}",
                                    timeout=10) as answer:
            self.assertIn('"Z730"', answer.read().decode())
        service.send_signal(signal.SIGTERM)
        self.assertEqual(service.wait(timeout=30), 0)

    def test_table_learn_runs_zzh_records_and_writes_a_table_that_table_build_takes(self):
        catalogue = os.path.join(self.root, "catalogue.csv")
        with open(catalogue, "w", encoding="utf-8") as f:
            f.write("著者,著者号\n张三,Z730\n张明,Z731:2\n")
        zzh = self.layout(True, False, "libexec/zzh")
        learned = os.path.join(self.root, "learned.tsv")
        run = self.run_zzh(zzh, "table", "learn", "--data", self.data, "--output", learned, catalogue)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertIn("zzh: 2 records read, 2 learned from", run.stderr)
        run = self.run_zzh(zzh, "table", "build", learned, os.path.join(self.root, "learned.dll"))
        self.assertEqual(run.returncode, 0, run.stderr)

    def test_a_missing_program_is_named_with_its_package(self):
        zzh = self.layout(False, False, "bin")
        cases = [
            (["marc", "in.mrc", "out.mrc"], "zzh: marc: the program zzh-records is not installed",
             "package zzh-records"),
            (["sheet", "--help"], "zzh: sheet: the program zzh-records is not installed", "package zzh-records"),
            (["table", "learn", "--output", "t.tsv", "in.csv"],
             "zzh: table learn: the program zzh-records is not installed", "package zzh-records"),
            (["serve", "--listen", "127.0.0.1:0"], "zzh: serve: the program zzh-serve is not installed",
             "package zzh-server"),
        ]
        for args, message, package in cases:
            with self.subTest(args=args):
                run = self.run_zzh(zzh, *args)
                self.assertEqual(run.returncode, 1)
                self.assertEqual(run.stdout, "")
                self.assertIn(message, run.stderr)
                self.assertIn(os.path.join(self.root, "libexec", "zzh"), run.stderr)
                self.assertIn(package, run.stderr)
        # Numbering needs neither program.
        run = self.run_zzh(zzh, "--data", self.data, "张三")
        self.assertEqual((run.returncode, run.stdout), (0, "张三\tZ730\n"), run.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--zzh", required=True)
    parser.add_argument("--records", required=True)
    parser.add_argument("--serve", required=True)
    parser.add_argument("--fixtures", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest])


if __name__ == "__main__":
    main()
