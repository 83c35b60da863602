#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Checks that every #include of the project's own headers runs down the layers, never across or up.

The layers, from the ground: util <- data <- engine <- cli <- {zzh, records, serve}, with
records/formats below the rest of records/, and the windows and the page over the engine. Each folder may include its own headers and those of the folders
below it that ALLOWED names; tests, fuzzers and benchmarks may include any. An include that climbs
out of its folder with "..", or names a project folder its own may not use, fails the check with
file:line. The build enforces the same through each library's include folder; this check also
catches what a build on one platform does not compile.

Usage: check_layering.py [ROOT]   (ROOT: the project's top folder; default: this file's parent's)
Exit status 0 when every include is allowed, 1 otherwise.
"""
import pathlib
import re
import sys

CORE = ("util", "data", "engine")
# Folder (the longest prefix of a file's path wins) -> the folders its files may include.
ALLOWED = {
    "util": ("util",),
    "data": ("util", "data"),
    "engine": CORE,
    "cli": CORE + ("cli",),
    "zzh": CORE + ("cli", "zzh"),
    # The record formats know nothing of the commands over them.
    "records/formats": CORE + ("records/formats",),
    "records/commands": CORE + ("cli", "records"),
    "records": CORE + ("cli", "records"),
    "serve": CORE + ("cli", "serve"),
    "app": CORE + ("app",),
    "app-win32": CORE + ("app-win32",),
    "web": CORE + ("web",),
    "tools/pack": CORE,
}
# Folders whose files may include any of the project's headers.
FREE = ("tests", "fuzz", "bench")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".in"}
# Both forms: a project header named in angle brackets is found through the same include folders.
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def folder_rule(relative, table):
    """The longest key of table that is relative's folder or one of its parents, or None."""
    parts = relative.parts[:-1]
    for n in range(len(parts), 0, -1):
        key = "/".join(parts[:n])
        if key in table:
            return key
    return None


def project_folder(include, top_folders):
    """The project folder an include path names (its leading folders), or None for another header."""
    parts = include.split("/")
    if len(parts) < 2 or parts[0] not in top_folders:
        return None
    for n in range(len(parts) - 1, 0, -1):
        key = "/".join(parts[:n])
        if key in ALLOWED or key in FREE:
            return key
    return parts[0]


def allows(rule, target):
    """Whether a file under rule may include a header of folder target."""
    return any(target == a or target.startswith(a + "/") for a in ALLOWED[rule])


def check(root):
    root = pathlib.Path(root)
    top_folders = {p.name for p in root.iterdir() if p.is_dir() and not p.name.startswith(".")}
    faults = []
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root)
        if (path.suffix not in SOURCE_SUFFIXES or not path.is_file() or relative.parts[0].startswith("build")
                or "third_party" in relative.parts or "node_modules" in relative.parts):
            continue
        free = relative.parts[0] in FREE
        rule = None if free else folder_rule(relative, ALLOWED)
        try:
            lines = path.read_text(encoding="utf-8").splitlines()
        except UnicodeDecodeError:
            faults.append(f"{relative}: not UTF-8")
            continue
        for number, line in enumerate(lines, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            include = match.group(1) or match.group(2)
            if ".." in include.split("/"):
                faults.append(f'{relative}:{number}: "{include}" climbs out of its folder; include it by its path from the top')
                continue
            target = project_folder(include, top_folders)
            if target is None or free or rule is None:
                continue
            if not allows(rule, target):
                faults.append(f'{relative}:{number}: {rule}/ may not include "{include}" ({target}/ is not below it)')
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
