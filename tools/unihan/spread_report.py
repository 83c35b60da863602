#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""How well the shipped author number table spreads realistic names over its numbers.

Usage: spread_report.py --zzh PATH [--data DIR] [--refdata DIR] [--check]

Makes a seeded list of SAMPLE_SIZE distinct names from the curated lists (surnames from
modern_surnames.txt drawn by 1 / (rank + 3), a few compound surnames; given names of one or two
characters from given_names.txt, drawn by the weights the generator gives them), numbers them with
the real zzh (DIR: its tables, default the folder of zzh), and prints:
  distinct numbers       how many different author numbers the names get
  largest group          the most names that share one number
  unreachable            allotted numbers that no given name can reach: a row's numbers run from
                         its main number to the next row's of the same letter (the letter's last
                         row: to its own last sub-number); a row reaches its main number plus the
                         sub-numbers of its table (one number without a table); traditional forms
                         repeat their simplified form's rows and add no numbers
  inversions             pairs of the 100 most frequent surnames of the same letter in which the
                         rarer one holds more reachable numbers (all rows of the surname, every
                         reading; a surname read two ways belongs to both letters); pairs of any
                         letters are printed too, for information
With --check it exits 1 unless distinct >= 3600, unreachable < 5 % and inversions == 0.
"""

import argparse
import os
import random
import subprocess
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_refdata as g  # noqa: E402

SAMPLE_SIZE = 5000
SEED = 10
TOP = 100
SURNAME_OFFSET = 3  # surname of rank r drawn by 1 / (r + 3): 王 about 7 % of names, as in the census
LIMITS = {"distinct": 3600, "unreachable_share": Fraction(5, 100), "inversions": 0}


def list_words(refdata, name):
    with open(os.path.join(refdata, name), encoding="utf-8") as f:
        return [line.rstrip("\n").split("\t")[0] for line in f.readlines()[1:]
                if line.strip() and not line.startswith("#")]


def sample_names(refdata):
    """SAMPLE_SIZE distinct names, the same on every run."""
    surnames = list_words(refdata, "modern_surnames.txt")
    compounds = list_words(refdata, "compound_surnames.txt")
    given = list_words(refdata, "given_names.txt")
    rng = random.Random(SEED)
    surname_weights = [1 / (i + 1 + SURNAME_OFFSET) for i in range(len(surnames))]
    given_weights = [float(w) for w in g.given_name_weights(given)]
    names, seen = [], set()
    while len(names) < SAMPLE_SIZE:
        if rng.random() < 0.01:
            surname = rng.choice(compounds)
        else:
            surname = rng.choices(surnames, surname_weights)[0]
        length = 1 if rng.random() < 0.25 else 2
        name = surname + "".join(rng.choices(given, given_weights, k=length))
        if name not in seen:
            seen.add(name)
            names.append(name)
    return names


def numbers_of(zzh, data, names):
    run = subprocess.run([zzh, "--data", data, "--format", "tsv"], input="".join(n + "\n" for n in names),
                         capture_output=True, text=True, encoding="utf-8", check=False)
    if run.returncode != 0:
        raise SystemExit(f"spread_report: zzh failed: {run.stderr.strip()}")
    out = [line.split("\t")[1] for line in run.stdout.split("\n") if line]
    if len(out) != len(names):
        raise SystemExit("spread_report: zzh gave a different number of lines")
    return out


def table_figures(refdata):
    """(allotted, unreachable, {word: reachable numbers}, {word: letters}) of author_table.tsv."""
    rows = []
    with open(os.path.join(refdata, "author_table.tsv"), encoding="utf-8") as f:
        next(f)  # the header line
        for line in f:
            word, py, sc, main, ff = line.rstrip("\n").split("\t")
            rows.append((word, py, sc, int(main), int(ff)))
    held, letters, letters_of = {}, {}, {}
    for word, py, sc, main, ff in rows:
        held[word] = held.get(word, 0) + max(ff, 1)
        letters_of.setdefault(word, set()).add(py[0])
        letters.setdefault(py[0], {})[main] = max(ff, 1)  # a repeated row adds nothing
    allotted = unreachable = 0
    for mains in letters.values():
        ordered = sorted(mains)
        for main, following in zip(ordered, ordered[1:] + [None]):
            span = (following - main) if following is not None else mains[main]
            allotted += span
            unreachable += max(0, span - mains[main])
    return allotted, unreachable, held, letters_of


def report(zzh, data, refdata):
    names = sample_names(refdata)
    numbers = numbers_of(zzh, data, names)
    groups = {}
    for n in numbers:
        groups[n] = groups.get(n, 0) + 1
    allotted, unreachable, held, letters_of = table_figures(refdata)
    top = list_words(refdata, "modern_surnames.txt")[:TOP]
    pairs = [(a, b) for i, a in enumerate(top) for b in top[i + 1:] if held.get(a, 0) < held.get(b, 0)]
    inversions = sum(1 for a, b in pairs if letters_of.get(a, set()) & letters_of.get(b, set()))
    return {"names": len(names), "distinct": len(groups), "largest_group": max(groups.values()),
            "unnumbered": groups.get("", 0), "allotted": allotted, "unreachable": unreachable,
            "unreachable_share": Fraction(unreachable, allotted), "inversions": inversions,
            "inversions_any_letter": len(pairs)}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Spread of realistic names over the shipped table.")
    parser.add_argument("--zzh", required=True, help="the built zzh")
    parser.add_argument("--data", help="folder of wincon.dll and chinaword.txt (default: zzh's folder)")
    parser.add_argument("--refdata", default=os.path.join(here, "..", "..", "refdata"),
                        help="folder of author_table.tsv and the curated lists (default: the project's refdata/)")
    parser.add_argument("--check", action="store_true", help="exit 1 when a figure misses its limit")
    args = parser.parse_args(argv[1:])
    r = report(args.zzh, args.data or os.path.dirname(os.path.abspath(args.zzh)), args.refdata)
    print(f"names: {r['names']}")
    print(f"distinct numbers: {r['distinct']}")
    print(f"largest group sharing one number: {r['largest_group']}")
    print(f"names without a number: {r['unnumbered']}")
    print(f"allotted numbers: {r['allotted']}, unreachable: {r['unreachable']} "
          f"({float(r['unreachable_share']) * 100:.1f} %)")
    print(f"frequency inversions among the {TOP} most common surnames, same letter: {r['inversions']} "
          f"(any letters: {r['inversions_any_letter']})")
    if args.check:
        missed = [name for name, ok in (("distinct numbers", r["distinct"] >= LIMITS["distinct"]),
                                        ("unreachable", r["unreachable_share"] < LIMITS["unreachable_share"]),
                                        ("inversions", r["inversions"] <= LIMITS["inversions"])) if not ok]
        if missed:
            print(f"spread_report: missed the limits of {', '.join(missed)}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
