#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh --jobs N against --jobs 1 on 1,000,000 names of a catalogue, for N = 2, 4 and 8 (as far as the
# machine has cores): the fastest of three runs each, with N, the time, the speed-up, the efficiency
# (speed-up / N; target >= 0.7) and the peak memory, and each output compared with that of --jobs 1
# byte for byte. Beside it, in the same run, N independent one-thread processes each on its own
# N-th of the input: the machine's own bound on the efficiency (shared caches, memory bandwidth,
# other load), which --jobs N cannot beat. Not part of the test suite.
# Usage: bench/jobs.sh [BUILD_DIR]   (default: build-bench, configured for Release as bench/run.sh does)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_BENCHMARKS=ON -DZZH_BUILD_GUI=OFF \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target zzh_cli zzh_refdata >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$top/bench/catalogue_names.py" "$top/refdata" 1000000 "$work/names.txt"

python3 - "$build/bin/zzh" "$work" <<'PY'
import filecmp, os, subprocess, sys, time

zzh, work = sys.argv[1], sys.argv[2]
names = os.path.join(work, "names.txt")

def timed(commands):
    """Runs the commands (argv, stdin path, stdout path) at once; the wall time until the last has
    ended, and the largest peak memory (MiB) of any of them, as GNU time reports it."""
    start = time.perf_counter()
    running = []
    for k, (argv, fin, fout) in enumerate(commands):
        memory = os.path.join(work, "memory-%d" % k)
        with open(fin, "rb") as i, open(fout, "wb") as o:
            p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", memory] + argv, stdin=i, stdout=o,
                                 stderr=subprocess.DEVNULL)
        running.append((p, memory))
    for p, _ in running:
        if p.wait() != 0: sys.exit("%s failed with status %d" % (" ".join(p.args), p.returncode))
    elapsed = time.perf_counter() - start
    return elapsed, max(int(open(m).read().split()[-1]) / 1024 for _, m in running)

def best(commands):
    runs = [timed(commands) for _ in range(3)]
    return min(t for t, _ in runs), max(m for _, m in runs)

# The input cut into n shares of whole lines, for n independent processes.
lines = open(names, "rb").read().splitlines(keepends=True)
def shares(n):
    paths = []
    for k in range(n):
        path = os.path.join(work, "share-%d-%d.txt" % (n, k))
        with open(path, "wb") as f: f.writelines(lines[k * len(lines) // n:(k + 1) * len(lines) // n])
        paths.append(path)
    return paths

cores = os.cpu_count() or 1
counts = [n for n in (2, 4, 8) if n <= cores]
if cores < 8 and cores not in counts and cores > 1: counts.append(cores)

one_out = os.path.join(work, "out-1.tsv")
one, one_peak = best([([zzh, "--jobs", "1"], names, one_out)])
print("zzh --jobs N against N independent one-thread processes, each on 1/N of the input, on")
print("1,000,000 names (%d cores); efficiency = speed-up / N (target >= 0.7 where the processes reach it)" % cores)
print("%4s %9s %9s %10s %8s  %10s %10s  %s" %
      ("N", "seconds", "speed-up", "efficiency", "peak MiB", "processes", "efficiency", "output"))
print("%4d %9.3f %9.2f %10.2f %8.1f  %10.3f %10.2f  %s" % (1, one, 1.0, 1.0, one_peak, one, 1.0, "reference"))
worst = 1.0
for n in counts:
    out = os.path.join(work, "out-%d.tsv" % n)
    t, peak = best([([zzh, "--jobs", str(n)], names, out)])
    same = filecmp.cmp(one_out, out, shallow=False)
    apart, _ = best([([zzh, "--jobs", "1"], share, share + ".out") for share in shares(n)])
    efficiency, bound = one / t / n, one / apart / n
    worst = min(worst, efficiency)
    print("%4d %9.3f %9.2f %10.2f %8.1f  %10.3f %10.2f  %s" %
          (n, t, one / t, efficiency, peak, apart, bound, "same" if same else "DIFFERS"))
    if not same: sys.exit("zzh --jobs %d wrote other output than --jobs 1" % n)
print("lowest efficiency of --jobs N %.2f (target >= 0.7)" % worst)
PY
