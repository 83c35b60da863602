#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh marc on 100,000 generated CNMARC records (ISO 2709, UTF-8; a person's name with its pinyin in
# 701, a holdings field 905 without a number) against yaz-marcdump reading and writing the same
# file in the same run: the floor of parsing and writing MARC. Prints both times (the fastest of
# five runs each, interleaved) and their ratio; the aim is at most 2. zzh numbers on one thread per
# processor (--jobs); yaz-marcdump has one.
# Usage: bench/marc.sh [BUILD_DIR] [RECORDS]   (default: build-bench in the top folder, 100000)
# Not part of the test suite.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
count=${2:-100000}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 --target zzh_cli zzh_records_program zzh_refdata >/dev/null

pin=()

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The records in YAZ's line form, turned into ISO 2709 by yaz-marcdump itself.
python3 - "$work/in.line" "$count" <<'PY'
import random, sys
path, count = sys.argv[1], int(sys.argv[2])
surnames = [("张", "zhang"), ("王", "wang"), ("李", "li"), ("翟", "zhai"), ("曾", "zeng"), ("欧阳", "ou yang"),
            ("陈", "chen"), ("刘", "liu"), ("赵", "zhao"), ("单", "shan")]
chars = [("三", "san"), ("明", "ming"), ("国", "guo"), ("强", "qiang"), ("小", "xiao"), ("红", "hong"),
         ("修", "xiu"), ("建", "jian"), ("华", "hua"), ("伟", "wei"), ("芳", "fang"), ("军", "jun"),
         ("平", "ping"), ("丽", "li"), ("文", "wen"), ("海", "hai"), ("东", "dong"), ("春", "chun")]
rnd = random.Random(12)
# One or two given-name characters: some 300 names per surname, as varied as a real catalogue's.
def given():
    picked = [rnd.choice(chars) for _ in range(rnd.choice((1, 2)))]
    return "".join(c for c, _ in picked), " ".join(p for _, p in picked)
with open(path, "w", encoding="utf-8") as out:
    for i in range(count):
        s, sp = rnd.choice(surnames)
        g, gp = given()
        out.write("00000nam0 2200000   450 \n")
        out.write(f"001 CN{i:08d}\n")
        out.write("100    $a20260101d2026    em y0chiy0110    ea\n")
        out.write(f"200 1  $a书名{i}$f{s}{g}著\n")
        out.write("210    $a北京$c出版社$d2026\n")
        out.write(f"701  0 $a{s}{g}$9{sp} {gp}\n")
        out.write(f"905    $aLIB$b{i:08d}$dI247\n\n")
PY
yaz-marcdump -i line -o marc "$work/in.line" >"$work/in.mrc"

python3 - "$work" "$build/bin/zzh" "${pin[@]}" <<'PY'
import os, subprocess, sys, time
work, zzh, pin = sys.argv[1], sys.argv[2], sys.argv[3:]
src = os.path.join(work, "in.mrc")
def timed(cmd, out):
    with open(out, "wb") as sink:
        t = time.perf_counter()
        subprocess.run(pin + cmd, stdout=sink, stderr=subprocess.DEVNULL, check=True)
        return time.perf_counter() - t
floor, ours = [], []
for _ in range(5):
    floor.append(timed(["yaz-marcdump", "-i", "marc", "-o", "marc", src], os.path.join(work, "floor.mrc")))
    ours.append(timed([zzh, "marc", src, os.path.join(work, "out.mrc")], os.devnull))
records = subprocess.run(["yaz-marcdump", "-p", os.path.join(work, "out.mrc")], capture_output=True).stdout.count(b"\n905 ")
print(f"records: {os.path.getsize(src)} bytes in, {records} numbered records out")
print(f"yaz-marcdump -i marc -o marc: {min(floor):.3f} s")
print(f"zzh marc:                     {min(ours):.3f} s")
print(f"ratio: {min(ours) / min(floor):.2f} (aim: at most 2)")
PY
