#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh --jobs N against --jobs 1 on 1,000,000 names of a catalogue, for N = 2, 4, 8, ... up to the
# machine's cores (and the cores themselves): the fastest of three runs each, with N, the time, the
# speed-up and the efficiency (speed-up / N; target >= 0.7), and each output compared with that of
# --jobs 1 byte for byte. Not part of the test suite.
# Usage: bench/jobs.sh [BUILD_DIR]   (default: build-bench, configured for Release as bench/run.sh does)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_BENCHMARKS=ON -DZZH_BUILD_GUI=OFF \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zzh_cli zzh_refdata >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$top/bench/catalogue_names.py" "$top/refdata" 1000000 "$work/names.txt"

python3 - "$build/bin/zzh" "$work" <<'PY'
import filecmp, os, subprocess, sys, time

zzh, work = sys.argv[1], sys.argv[2]
names = os.path.join(work, "names.txt")

def run(jobs):
    out = os.path.join(work, "out-%d.tsv" % jobs)
    best = None
    for _ in range(3):
        with open(names, "rb") as fin, open(out, "wb") as fout:
            start = time.perf_counter()
            status = subprocess.call([zzh, "--jobs", str(jobs)], stdin=fin, stdout=fout, stderr=subprocess.DEVNULL)
            elapsed = time.perf_counter() - start
        if status != 0: sys.exit("zzh --jobs %d failed with status %d" % (jobs, status))
        best = elapsed if best is None else min(best, elapsed)
    return best, out

cores = os.cpu_count() or 1
counts, n = [], 2
while n < cores:
    counts.append(n)
    n *= 2
if cores > 1: counts.append(cores)

one, one_out = run(1)
print("zzh --jobs N on 1,000,000 names (%d cores)" % cores)
print("%6s %9s %9s %11s  %s" % ("N", "seconds", "speed-up", "efficiency", "output"))
print("%6d %9.3f %9.2f %11.2f  %s" % (1, one, 1.0, 1.0, "reference"))
worst = 1.0
for jobs in counts:
    t, out = run(jobs)
    same = filecmp.cmp(one_out, out, shallow=False)
    speedup = one / t
    worst = min(worst, speedup / jobs)
    print("%6d %9.3f %9.2f %11.2f  %s" % (jobs, t, speedup, speedup / jobs, "same" if same else "DIFFERS"))
    if not same: sys.exit("zzh --jobs %d wrote other output than --jobs 1" % jobs)
print("lowest efficiency %.2f (target >= 0.7)" % worst)
PY
