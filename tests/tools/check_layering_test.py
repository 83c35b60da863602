#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""The layering check on a small tree of its own: what it lets through and what it stops."""
import pathlib
import subprocess
import sys
import tempfile

CHECK = pathlib.Path(sys.argv[1])

CASES = [
    # (file, its text, expected exit status, a piece of the message)
    ("engine/a.cpp", '#include "data/b.h"\n#include "util/c.h"\n#include <vector>\n', 0, ""),
    ("records/a.cpp", '#include "cli/commands.h"\n#include "engine/session.h"\n', 0, ""),
    ("tests/a.cpp", '#include "records/a.h"\n#include "serve/b.h"\n', 0, ""),
    ("engine/a.cpp", '#include "records/marc_reader.h"\n', 1, 'engine/a.cpp:1: engine/ may not include "records/marc_reader.h"'),
    ("cli/a.h", '#pragma once\n#include "zzh/run_cli.h"\n', 1, "cli/a.h:2: cli/ may not include"),
    ("records/a.cpp", '#include "serve/serve_options.h"\n', 1, "records/ may not include"),
    ("serve/a.cpp", '#include "../records/marc_reader.h"\n', 1, "climbs out of its folder"),
    ("records/commands/a.cpp", '#include "records/formats/marc_reader.h"\n#include "cli/commands.h"\n', 0, ""),
    ("records/formats/a.cpp", '#include "records/commands/marc_numbering.h"\n', 1,
     'records/formats/a.cpp:1: records/formats/ may not include "records/commands/marc_numbering.h"'),
    ("records/formats/a.cpp", '#include "cli/commands.h"\n', 1, "records/formats/ may not include"),
    ("data/a.cpp", '  #  include "engine/session.h"\n', 1, "data/ may not include"),
    ("data/a_win32.cpp", '#include <windows.h>\n#include <engine/texts.h>\n', 1,
     'data/a_win32.cpp:2: data/ may not include "engine/texts.h"'),
]

failed = 0
for file, text, status, message in CASES:
    with tempfile.TemporaryDirectory() as root:
        for folder in ("util", "data", "engine", "cli", "zzh", "records", "serve", "tests"):
            (pathlib.Path(root) / folder).mkdir()
        (pathlib.Path(root) / file).parent.mkdir(parents=True, exist_ok=True)
        (pathlib.Path(root) / file).write_text(text, encoding="utf-8")
        run = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        if run.returncode != status or message not in run.stderr:
            print(f"{file} {text!r}: exit {run.returncode}, wanted {status}; said {run.stderr!r}")
            failed += 1
sys.exit(1 if failed else 0)
