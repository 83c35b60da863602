#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh table learn on a generated catalogue: a library's own table made from the shipped one (other
# segments, main numbers and sub-division tables, some polyphonic entries read the other way),
# RECORDS names numbered with it (an entry's share falling as 1 / rank^CONCENTRATION), with 2 %
# wrong numbers, 1 % missing, 1 % sequence numbers and 10 % volume or copy marks, as a CSV sheet.
# Prints the time and peak memory of learning with --holdout 10 on one processor (the aim: 500,000
# records in under a minute), the agreement the learner reports, and how many of the held-out names
# the learned table numbers as the library's own table does (aim: 95 %, and 98 % for entries with
# 20 or more records).
# Usage: bench/learn.sh [BUILD_DIR [RECORDS [CONCENTRATION]]]   (default: build-bench, 500000, 1.3)
# Not part of the test suite.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
count=${2:-500000}
concentration=${3:-1.3}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_GUI=OFF -DBUILD_TESTING=OFF \
  -DZZH_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j8 --target zzh_cli zzh_records_program zzh_refdata learn_catalogue >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$build/bin"
"$bin/learn_catalogue" make "$bin" "$work" "$count" 19 "$concentration"

pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)
python3 - "$work" "$bin/zzh" "${pin[@]}" <<'PY'
import os, resource, subprocess, sys, time
work, zzh, pin = sys.argv[1], sys.argv[2], sys.argv[3:]
cmd = pin + [zzh, "table", "learn", "--holdout", "10", "--output", os.path.join(work, "learned.tsv"),
             "--report", os.path.join(work, "report.tsv"), os.path.join(work, "catalogue.csv")]
start = time.perf_counter()
child = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
out, err = child.communicate()
seconds = time.perf_counter() - start
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
if child.returncode != 0:
    sys.exit(err)
print(f"zzh table learn: {seconds:.2f} s on one processor, peak {peak:.0f} MiB (aim: 500,000 records in under 60 s)")
sys.stdout.write(err.replace("zzh: ", "  "))
sys.stdout.write("  " + out)
PY
"$bin/learn_catalogue" score "$bin" "$work/learned.tsv" "$work/truth.tsv" 10
