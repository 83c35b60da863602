#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# The peak memory and time of zzh sheet on small workbooks made to cost much (bench/hostile_sheets.py):
# one cell at column XFD on each of ROWS rows, and a sheet whose shared strings and styles unpack to
# PART_MB MiB each (over the 128 MiB limit, so refused), and one of parts under the limit; each
# against the floor, an ordinary sheet of the same rows, in the same run; and a 127 MiB shared string
# in a file of about 130 KB. The aim: the far cells cost what the floor does (memory follows the
# cells present, not their coordinates), no part costs more than about twice the limit, and the long
# string is refused at a cost near the floor's (under 300 MB in any case).
# Usage: bench/sheets.sh [BUILD_DIR] [ROWS] [PART_MB]   (default: build-bench, 3000, 1000)
# Not part of the test suite.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
rows=${2:-3000}
part_mb=${3:-1000}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j8 --target zzh_cli zzh_records_program zzh_refdata >/dev/null 2>&1 ||
  { echo "bench/sheets.sh: the build in $build failed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$top/bench/hostile_sheets.py" "$work" "$rows" "$part_mb"
mkdir "$work/under"
python3 "$top/bench/hostile_sheets.py" "$work/under" "$rows" 120
cp "$work/under/long.xlsx" "$work/long-under-limit.xlsx"

# Peak resident memory (KiB), wall time and exit status of one run.
measure() {
  local log="$work/time.log" status=0
  /usr/bin/time -f '%M %e' -o "$log" "$build/bin/zzh" sheet "$1" "$work/out.xlsx" 2>"$work/err.log" || status=$?
  # A failed run's figures follow time's line about its status.
  read -r kib seconds < <(tail -1 "$log")
  printf '%-22s %9s KiB %6s s  exit %s  %s\n' "$(basename "$1")" "$kib" "$seconds" "$status" \
    "$(tail -1 "$work/err.log" | sed "s|$work/||g" | cut -c1-100)"
}

echo "file                  peak memory    time"
for f in plain far long long-under-limit string; do
  measure "$work/$f.xlsx"
done
for f in plain far long long-under-limit string; do
  printf '%s.xlsx: %d bytes\n' "$f" "$(stat -c %s "$work/$f.xlsx")"
done
