#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# The peak memory of zzh on small or plain inputs made to cost much, each measured with
# /usr/bin/time -v in a run of its own:
#   entities   zzh marc on a MARCXML file of 110 KB whose one entity of 50 KB is referenced 20,000
#              times in a record (a gigabyte of text if it were expanded): refused at that record
#   line-127   zzh on a line of 127 MB on standard input (one name far over any limit): cut while
#              it is read, refused as too long, the next line numbered
#   line-400   the same with a line of 400 MB
#   problems   zzh table build on 20 MB of random bytes: the checker's first problems and a count
# The aim: each under 300 MB, and the problem list a page long. Prints one line per case: its peak
# resident memory, exit status, bytes on standard error and whether it met the aim.
# Usage: bench/bounded_memory.sh [BIN_DIR]   (default: build build-bench in the top folder and use
# its bin/; give a bin folder, such as an older build's, to measure that one instead)
# Not part of the test suite.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ge 1 ]; then
  bin=$(cd "$1" && pwd)
else
  build="$top/build-bench"
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" -j6 --target zzh_cli zzh_records_program zzh_refdata >/dev/null 2>&1 ||
    { echo "bench/bounded_memory.sh: the build in $build failed" >&2; exit 1; }
  bin="$build/bin"
fi
[ -x /usr/bin/time ] || { echo "bench/bounded_memory.sh: needs /usr/bin/time (Debian package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
entity = "张" * (50 * 1024 // 3)
with open(os.path.join(work, "entities.xml"), "w", encoding="utf-8") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE collection [<!ENTITY e "%s">]>\n' % entity)
    out.write('<collection xmlns="http://www.loc.gov/MARC21/slim">\n<record>\n'
              '<leader>00000nam0 2200000   450 </leader>\n'
              '<datafield tag="701" ind1=" " ind2="0"><subfield code="a">张三</subfield></datafield>\n'
              '<datafield tag="330" ind1=" " ind2=" "><subfield code="a">' + "&e;" * 20000 +
              '</subfield></datafield>\n</record>\n</collection>\n')
block = ("张" * (1 << 20)).encode()
for name, size in (("line-127", 127 * 1000 * 1000), ("line-400", 400 * 1000 * 1000)):
    with open(os.path.join(work, name + ".txt"), "wb") as out:
        left = size - size % 3  # whole characters
        while left > 0:
            out.write(block[:min(left, len(block))])
            left -= len(block)
        out.write("\n张三\n".encode())
with open(os.path.join(work, "random.tsv"), "wb") as out:
    out.write(os.urandom(20 * 1000 * 1000))
PY

aim_kib=$((300 * 1024))
printf '%-10s %10s %6s %14s  %s\n' case peak_MB status stderr_bytes aim
# One run: its peak resident memory from /usr/bin/time -v, its exit status and its standard error.
measure() {
  local label=$1 input=$2
  shift 2
  local status=0
  /usr/bin/time -v -o "$work/$label.time" "$@" <"$input" >"$work/$label.out" 2>"$work/$label.err" || status=$?
  local peak
  peak=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$work/$label.time")
  local err_bytes
  err_bytes=$(wc -c <"$work/$label.err")
  local verdict=met
  [ "$peak" -lt "$aim_kib" ] || verdict=MISSED
  printf '%-10s %10.1f %6s %14s  %s\n' "$label" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$status" "$err_bytes" "$verdict"
}

measure entities /dev/null "$bin/zzh" marc "$work/entities.xml" "$work/entities-out.xml"
measure line-127 "$work/line-127.txt" "$bin/zzh" --data "$bin"
measure line-400 "$work/line-400.txt" "$bin/zzh" --data "$bin"
measure problems /dev/null "$bin/zzh" table build "$work/random.tsv" "$work/random.dll"
