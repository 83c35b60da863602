#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""The old-names check on a small tree of its own: what it lets through and what it stops."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(sys.argv[1])

CASES = [
    # (file, its text, expected exit status, a piece of the message)
    ("engine/a.cpp", "int line = 0, length = 1, last = 2, low = 3;\nstd::string name = s.c_str();\n", 0, ""),
    ("engine/a.cpp", "// ls_name and lsource, as a comment names them\nauto text = \"ls_name lsource\";\n"
                     "auto raw = R\"(guf_get_zzh)\";\nchar c = u'\\'';\nint source = 1'000;\n", 0, ""),
    ("data/a.cpp", "struct stat st{};\nreturn st.st_mode + entry->d_name[0];\nint source, lone = source;\n", 0, ""),
    ("engine/a.cpp", "void f() {\n  std::u16string ls_name;\n}\n", 1,
     "engine/a.cpp:2: ls_name: an old-dialect prefix (ls_)"),
    ("zzh/a.cpp", "int source = 0;\nint lsource = source;\n", 1,
     'zzh/a.cpp:2: lsource: a bare "l" before the word "source"'),
    ("app/a.cpp", "auto folders = x;\nfor (auto& lfolders : folders) {}\n", 1, "app/a.cpp:2: lfolders"),
    ("engine/a.h", "std::u16string guf_get_zzh(std::u16string);\n", 1,
     "engine/a.h:1: guf_get_zzh: an old-dialect prefix (guf_)"),
    ("data/a.cpp", "auto table = load(zzhmk);\n", 1, "data/a.cpp:1: zzhmk: an old name"),
    ("app/a.cpp", "QLineEdit* sle_1;\nint gb_1;\nint gb_bytes;\n", 1, "app/a.cpp:1: sle_1"),
    ("app/a.cpp", "int gb_bytes;\nint gb_1;\n", 1, "app/a.cpp:2: gb_1"),
    ("web/page/a.js", "const s = `ls_name ${x}`;\nlet ls_name = 1;\n", 1, "web/page/a.js:2: ls_name"),
    ("web/page/a.js", "const quoted = /[\"']/.test(x), ls_name = 1;\n", 1, "web/page/a.js:1: ls_name"),
    ("web/page/a.js", "const half = total / 2, ls_name = total / 4;\n", 1, "web/page/a.js:1: ls_name"),
    ("web/page/a.js", "const found = /ls_name/.test(text);\n", 0, ""),
    ("refdata/a.cpp", "int ls_name;\n", 0, ""),
    ("serve/third_party/a.h", "int ls_name;\n", 0, ""),
]

failed = 0
for file, text, status, message in CASES:
    with tempfile.TemporaryDirectory() as root:
        path = pathlib.Path(root) / file
        path.parent.mkdir(parents=True)
        path.write_text(text, encoding="utf-8")
        run = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        if run.returncode != status or message not in run.stderr:
            print(f"{file} {text!r}: exit {run.returncode}, wanted {status}; said {run.stderr!r}")
            failed += 1
sys.exit(1 if failed else 0)
