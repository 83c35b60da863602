#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# Writes COUNT author names of a catalogue, one per line, to OUT: surnames of the shipped table with
# given names from the dictionary, compound and rare surnames, role words and digits, organisations,
# and names with Latin letters (the mix every benchmark here uses). Seeded, so every run asks the same.
# Usage: bench/catalogue_names.py REFDATA_DIR COUNT OUT
import os
import random
import sys

refdata, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
random.seed(20260101)
rows = [l.split("\t") for l in open(os.path.join(refdata, "author_table.tsv"), encoding="utf-8").read().splitlines()[1:] if l]
singles = sorted({r[0] for r in rows if len(r[0]) == 1})
compounds = sorted({r[0] for r in rows if len(r[0]) == 2})
chars = sorted({l.split("\t")[1] for l in open(os.path.join(refdata, "chinaword.txt"), encoding="utf-8").read().splitlines()
                if l and len(l.split("\t")[1]) == 1 and "\u4e00" <= l.split("\t")[1] <= "\u9fa5"})
rare = [c for c in chars if c not in set(singles)]
common = chars[:3000]
orgs = ["中国共产党中央委员会", "中国人民解放军总政治部", "中华人民共和国教育部", "北京大学出版社",
        "中国科学院物理研究所", "上海市图书馆学会"]


def given():
    return "".join(random.choice(common) for _ in range(random.choice((1, 2, 2))))


with open(out, "w", encoding="utf-8") as f:
    for _ in range(count):
        p = random.random()
        if p < 0.60: n = random.choice(singles) + given()
        elif p < 0.70: n = random.choice(compounds) + given()
        elif p < 0.78: n = random.choice(rare) + given()
        elif p < 0.86: n = random.choice(singles) + given() + random.choice(("主编", "编著", "著", "译", "编"))
        elif p < 0.90: n = random.choice(singles) + given() + str(random.randint(1, 2020))
        elif p < 0.95: n = random.choice(orgs)
        else: n = random.choice(("John Smith", "卡尔·马克思", "〇〇七", "abc", "(佚名)", "Zhang San"))
        f.write(n + "\n")
