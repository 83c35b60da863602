#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Checks that no name of the older dialect comes back into the project's C++ and JavaScript code.

The engine, the tables and the window were first written with scope and type prefixes (ls_name,
lb_double, guf_get_zzh, w_authornumber_get, sle_1), locals with a bare "l" before a word (lsource,
lfolders) and pinyin abbreviations (zzhmk, zzm); the code names everything in plain English. Only
identifiers are read: comments, string and character literals are left out, since messages, file
formats and test data may show such words. Each old name fails the check with file:line and the name.
The shipped data (refdata/), the code of others (third_party/, node_modules/) and build trees are
not read.

Usage: check_names.py [ROOT]   (ROOT: the project's top folder; default: this file's parent's)
Exit status 0 when no old name is found, 1 otherwise.
"""
import os
import pathlib
import re
import sys

CODE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".h.in", ".cpp.in", ".js", ".mjs")
SKIPPED_FOLDERS = {"refdata", "third_party", "node_modules"}

# Prefixes of the older dialect, before any name: scope and type (ls_ a string local, lb_ a boolean,
# li_ an integer, lds_ and mlds_ a data store, dw_ a data window, guf_ and uf_ a global or user
# function, w_ a window, d_ a data object) and the window's controls (sle_ a line edit, cb_ a button,
# pb_ a picture button, mle_ a multi-line edit, st_ a label).
OLD_PREFIX = re.compile(r"^(?:ls|lb|li|lds|mlds|dw|guf|uf|w|d|sle|cb|pb|mle|st)_[A-Za-z0-9]")
# Controls whose prefix is also a word of today's code (gb for GB18030, ln): only with their number.
OLD_NUMBERED_CONTROL = re.compile(r"^(?:gb|ln|shl)_[0-9]+$")
# The tables' old column names, old names that no prefix gives away, and the pinyin abbreviations of
# the tables and of the name's parts, alone or as a part of a name.
OLD_NAMES = {"s_word", "s_py", "s_sc", "l_no", "l_ff", "c_word", "c_spell", "c_index", "importfile", "setfilter",
             "rowcount", "temprundata", "encode_mainno"}
OLD_PARTS = re.compile(r"(?:^|_)(?:zzhmk|zzhmb|zzm|zzx|pyk|mainno|subno|authornumber|authorpinyin)(?:_|$)")

# Names of the system, the libraries and the languages that look like an old name but are theirs:
# POSIX's struct stat and struct dirent, the socket address, Win32's message parameter, the standard
# library and C++'s own words.
FOREIGN_NAMES = {
    "st_mode", "st_size", "st_mtime", "st_atime", "st_ctime", "st_mtim", "st_atim", "st_ctim", "st_dev", "st_ino",
    "st_nlink", "st_uid", "st_gid", "st_rdev", "st_blksize", "st_blocks", "d_name", "d_type", "d_ino", "d_off",
    "d_reclen", "s_addr", "c_str", "lparam", "lstat", "lseek", "lchown", "lutimes", "lround", "llround", "lrint",
    "llrint", "lgamma", "ldexp", "ldiv", "lldiv", "llabs", "lvalue", "ltrim",
}

# A name whose head is a bare "l" before a word of the code's own (lsource, lwincon, lfolders), while
# the head is no word itself. English words that begin with "l" and end in such a word are kept here.
L_WORDS = {"lace", "lag", "lair", "lamp", "land", "lap", "lash", "lat", "late", "law", "lax", "lay", "leach",
           "lease", "led", "ledge", "lend", "lent", "lever", "lick", "lid", "lied", "lien", "lift", "lime",
           "limp", "line", "ling", "link", "lint", "lion", "lip", "lit", "loaf", "loan", "lob", "lode",
           "lon", "lone", "loon", "lop", "lore", "lot", "lout", "lover", "low", "lower", "lucent", "lump",
           "lure", "lust"}

IDENTIFIER = re.compile(r"[A-Za-z_$][A-Za-z0-9_$]*")
RAW_STRING = re.compile(r'(?:u8|u|U|L)?R"([^()\\\s]{0,16})\(')


def code_only(text, javascript):
    """text with every comment and every string, character or template literal blanked (line feeds
    kept), so that only code is left and each line keeps its number."""
    out = []
    i, n = 0, len(text)

    def blank(end):
        nonlocal i
        out.append("".join(c if c == "\n" else " " for c in text[i:end]))
        i = end

    while i < n:
        c = text[i]
        starts_word = i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")
        if text.startswith("//", i):
            end = text.find("\n", i)
            blank(n if end < 0 else end)
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            blank(n if end < 0 else end + 2)
        elif not javascript and starts_word and RAW_STRING.match(text, i):
            delimiter = RAW_STRING.match(text, i).group(1)
            end = text.find(")" + delimiter + '"', i)
            blank(n if end < 0 else end + len(delimiter) + 2)
        elif javascript and c == "/" and starts_regular_expression(out):
            end = regular_expression_end(text, i)
            if end is None:
                out.append(c)
                i += 1
            else:
                blank(end)
        elif c == "'" and not javascript and is_digit_separator(text, i):
            out.append(c)
            i += 1
        elif c in "\"'" or (javascript and c == "`"):
            j = i + 1
            while j < n and text[j] != c and (c == "`" or text[j] != "\n"):
                j += 2 if text[j] == "\\" else 1
            blank(min(j + 1, n))
        else:
            out.append(c)
            i += 1
    return "".join(out)


def starts_regular_expression(code_before):
    """Whether a slash after code_before opens a regular expression literal rather than dividing:
    what comes before it is an operator, an opening bracket, a keyword or nothing."""
    before = "".join(code_before[-40:]).rstrip()
    return (not before or before[-1] in "(,=:[!&|?{};+-*%<>~^"
            or re.search(r"(?:^|[^\w$])(?:return|typeof|case|in|of|delete|void|throw|new)$", before) is not None)


def regular_expression_end(text, i):
    """Where the regular expression literal that opens at i ends (after its flags), or None when no
    closing slash follows on its line."""
    j, in_class = i + 1, False
    while j < len(text) and text[j] != "\n":
        if text[j] == "\\":
            j += 2
            continue
        if text[j] == "[":
            in_class = True
        elif text[j] == "]":
            in_class = False
        elif text[j] == "/" and not in_class:
            j += 1
            while j < len(text) and text[j].isalpha():
                j += 1
            return j
        j += 1
    return None


def is_digit_separator(text, i):
    """Whether the quote at i separates the digits of a number (1'000'000) rather than opening a
    character literal (u'x')."""
    start = i
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "'_."):
        start -= 1
    return start < i and text[start].isdigit()


def code_files(root):
    for folder, folders, files in os.walk(root):
        relative_folder = pathlib.Path(folder).relative_to(root)
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS and not f.startswith(".")
                            and not (relative_folder == pathlib.Path(".") and f.startswith("build")))
        for name in sorted(files):
            if name.endswith(CODE_SUFFIXES):
                yield pathlib.Path(folder) / name, relative_folder / name


def old_name_reason(name, words):
    """Why name is a name of the older dialect, or None when it is not one."""
    if name in FOREIGN_NAMES:
        return None
    if OLD_PREFIX.match(name) or OLD_NUMBERED_CONTROL.match(name):
        return "an old-dialect prefix (" + name.split("_", 1)[0] + "_)"
    lower = name.lower()
    if lower in OLD_NAMES or OLD_PARTS.search(lower):
        return "an old name of the tables or the window"
    head = name.split("_", 1)[0]
    rest = head[1:]
    if head.startswith("l") and len(rest) > 1 and rest.islower() and rest in words and head not in L_WORDS:
        return 'a bare "l" before the word "' + rest + '"'
    return None


def check(root):
    root = pathlib.Path(root)
    files = []
    for path, relative in code_files(root):
        try:
            text = path.read_text(encoding="utf-8")
        except UnicodeDecodeError:
            continue
        code = code_only(text, relative.suffix in (".js", ".mjs"))
        files.append((relative, [(number, match.group(0)) for number, line in enumerate(code.split("\n"), 1)
                                 for match in IDENTIFIER.finditer(line)]))
    # The code's own words: every identifier and every part of one between underscores.
    words = set()
    for _, found in files:
        for _, name in found:
            words.add(name)
            words.update(name.split("_"))
    faults = []
    for relative, found in files:
        for number, name in dict.fromkeys(found):
            reason = old_name_reason(name, words)
            if reason:
                faults.append(f"{relative.as_posix()}:{number}: {name}: {reason}")
    return faults


def main(argv):
    root = argv[1] if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = check(root)
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
