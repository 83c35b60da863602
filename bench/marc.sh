#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh marc on 100,000 generated CNMARC records (ISO 2709, UTF-8; a person's name with its pinyin in
# 701, a holdings field 905 without a number) against yaz-marcdump reading and writing the same
# file in the same run: the floor of parsing and writing MARC. Prints both times (the fastest of
# five runs each, interleaved), their ratios and each one's peak resident memory; the aim is at
# most 2 on one thread (--jobs 1, as yaz-marcdump has one); the default numbers on one thread per
# processor. zzh reads and writes the records as a stream, so its memory stays that of a window of
# records whatever the count (try RECORDS 400000).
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
# One run: its time and its peak resident memory (KiB), from the kernel's account of that child.
def timed(cmd, out):
    with open(out, "wb") as sink:
        t = time.perf_counter()
        child = subprocess.Popen(pin + cmd, stdout=sink, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        if status != 0:
            sys.exit(f"{cmd[0]} failed")
        return time.perf_counter() - t, usage.ru_maxrss
out = os.path.join(work, "out.mrc")
runs = {"yaz-marcdump -i marc -o marc": ["yaz-marcdump", "-i", "marc", "-o", "marc", src],
        "zzh marc --jobs 1": [zzh, "marc", "--jobs", "1", src, out],
        "zzh marc": [zzh, "marc", src, out]}
times = {name: [] for name in runs}
peaks = {name: 0 for name in runs}
for _ in range(5):
    for name, cmd in runs.items():
        seconds, peak = timed(cmd, os.path.join(work, "floor.mrc") if name.startswith("yaz") else os.devnull)
        times[name].append(seconds)
        peaks[name] = max(peaks[name], peak)
records = subprocess.run(["yaz-marcdump", "-p", out], capture_output=True).stdout.count(b"\n905 ")
print(f"records: {os.path.getsize(src)} bytes in, {records} numbered records out")
floor = min(times["yaz-marcdump -i marc -o marc"])
for name in runs:
    print(f"{name + ':':30} {min(times[name]):.3f} s, peak {peaks[name] / 1024:.1f} MiB")
for name in ("zzh marc --jobs 1", "zzh marc"):
    print(f"ratio {name}: {min(times[name]) / floor:.2f} (aim on one thread: at most 2)")
PY
