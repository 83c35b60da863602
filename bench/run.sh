#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# Builds the benchmarks in Release and prints every figure with its ratio:
#   start-up data work / floor (in the process: loading as zzh does it, and with the shipped-table
#   check as the window does it), the whole process `zzh 张三` / the floor process (bench/floor_process.cpp:
#   the two files read whole and turned into UTF-16), per-name cost with ten times the rows / with the shipped rows, the
#   cost of a session's view of the author table with ten times the rows / with the shipped rows,
#   batch names per second of zzh numbering 100,000 names in TSV, peak resident memory of zzh
#   against the size of the two shipped files.
# Usage: bench/run.sh [BUILD_DIR]   (default: build-bench in the top folder; configured for Release,
# benchmarks on, GUI and tests off)
# Everything runs on one core (core 0) when the system lets a process choose its cores; GNU time
# (/usr/bin/time) gives the peak memory.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_BENCHMARKS=ON -DZZH_BUILD_GUI=OFF \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target zzh_bench zzh_floor zzh_cli zzh_refdata >/dev/null

pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Repetitions interleaved at random and the fastest of each taken, so that a busy machine disturbs
# a figure and the floor it is compared with alike.
"${pin[@]}" "$build/bin/zzh_bench" --data="$build/bin" --benchmark_format=console \
  --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true \
  --benchmark_out="$work/bench.json" --benchmark_out_format=json >/dev/null

python3 - "$work" "$build/bin" "$top/refdata" <<'EOF'
import json, os, statistics, subprocess, sys, time

work, bindir, refdata = sys.argv[1], sys.argv[2], sys.argv[3]
zzh = os.path.join(bindir, "zzh")
# This process and every child on one core; a taskset in front of each command would add its own
# start-up to the command's.
try:
    os.sched_setaffinity(0, {0})
except (AttributeError, OSError):
    pass

runs = {}
for b in json.load(open(os.path.join(work, "bench.json")))["benchmarks"]:
    if b.get("run_type") != "iteration": continue
    if "error_occurred" in b: sys.exit("%s: %s" % (b["name"], b.get("error_message", "failed")))
    b["ns"] = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
    name = b["run_name"]
    if name not in runs or b["ns"] < runs[name]["ns"]: runs[name] = b
def ns(name): return runs[name]["ns"]

# 100,000 names of a catalogue (bench/catalogue_names.py: the mix of surnames, role words, digits,
# organisations and Latin letters that every benchmark here uses).
names_file = os.path.join(work, "names.txt")
subprocess.run([sys.executable, os.path.join(os.path.dirname(refdata), "bench", "catalogue_names.py"), refdata,
                "100000", names_file], check=True)

def run(args, stdin_path=None):
    # GNU time reports the peak resident memory of zzh itself; a child forked from this Python
    # process would inherit Python's own peak.
    fin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    rss_file = os.path.join(work, "rss")
    start = time.perf_counter()
    status = subprocess.call(["/usr/bin/time", "-f", "%M", "-o", rss_file, zzh] + args,
                             stdin=fin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if status != 0: sys.exit("zzh failed with status %d" % status)
    return elapsed, int(open(rss_file).read().split()[-1])  # KiB

# One thread, as everything here runs on one core (bench/jobs.sh measures --jobs).
batch = min(run(["--jobs", "1", "--format", "tsv"], names_file)[0] for _ in range(3))
_, rss_batch = run(["--jobs", "1", "--format", "tsv"], names_file)
_, rss_one = run(["张三"])
_, rss_none = run(["--help"])
files = os.path.getsize(os.path.join(bindir, "wincon.dll")) + os.path.getsize(os.path.join(bindir, "chinaword.txt"))

# The whole process `zzh 张三` against the floor process, in turn (floor, zzh, floor, zzh ...), each
# run spawned directly and reaped with the kernel's accounting: its wall time from spawn to exit and
# its CPU time (user + system, start-up of the program and its libraries included).
def timed(argv):
    out = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0), (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=out)
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if status != 0: sys.exit("%s failed with status %d" % (" ".join(argv), status))
    return wall, usage.ru_utime + usage.ru_stime

whole = [zzh, "张三"]
floor_process = [os.path.join(bindir, "zzh_floor"), bindir]
for _ in range(5): timed(floor_process), timed(whole)
pairs = [(timed(floor_process), timed(whole)) for _ in range(41)]
def figures(runs):
    return min(runs), statistics.median(runs)
floor_wall, zzh_wall = figures([f[0] for f, _ in pairs]), figures([z[0] for _, z in pairs])
floor_cpu, zzh_cpu = figures([f[1] for f, _ in pairs]), figures([z[1] for _, z in pairs])

startup, floor = ns("BM_startup"), ns("BM_floor")
per_name = ns("BM_request") / runs["BM_request"]["names"]
per_name10 = ns("BM_request_tenfold") / runs["BM_request_tenfold"]["names"]
print()
print("start-up data work  %10.0f us   (as zzh loads)" % (startup / 1e3))
print("  with the shipped-table check %5.0f us   (as the window and zzh info load)" % (ns("BM_startup_shipped_check") / 1e3))
print("floor (read + UTF-16) %8.0f us" % (floor / 1e3))
print("  start-up / floor  %10.2f   (target <= 2.0); with the check %.2f" % (startup / floor, ns("BM_startup_shipped_check") / floor))
print("whole process, %d runs each in turn:     min      median" % len(pairs))
print("  zzh 张三, wall          %10.2f ms %8.2f ms" % (zzh_wall[0] * 1e3, zzh_wall[1] * 1e3))
print("  floor process, wall     %10.2f ms %8.2f ms" % (floor_wall[0] * 1e3, floor_wall[1] * 1e3))
print("  zzh 张三, cpu           %10.2f ms %8.2f ms" % (zzh_cpu[0] * 1e3, zzh_cpu[1] * 1e3))
print("  floor process, cpu      %10.2f ms %8.2f ms" % (floor_cpu[0] * 1e3, floor_cpu[1] * 1e3))
print("  zzh 张三 / floor process: wall %.2f (min %.2f), cpu %.2f (min %.2f)   (target <= 2.0)"
      % (zzh_wall[1] / floor_wall[1], zzh_wall[0] / floor_wall[0], zzh_cpu[1] / floor_cpu[1], zzh_cpu[0] / floor_cpu[0]))
print("request, shipped rows  %7.2f us per name (%d rows)" % (per_name / 1e3, runs["BM_request"]["rows"]))
print("request, tenfold rows  %7.2f us per name (%d rows)" % (per_name10 / 1e3, runs["BM_request_tenfold"]["rows"]))
print("  tenfold / shipped %10.2f   (target <= 1.2)" % (per_name10 / per_name))
print("per-request view of the author table: %.0f ns (shipped rows), %.0f ns (tenfold rows)"
      % (ns("BM_view"), ns("BM_view_tenfold")))
print("  tenfold / shipped %10.2f   (no copy of the rows: about 1)" % (ns("BM_view_tenfold") / ns("BM_view")))
print("batch: zzh --format tsv, 100,000 names: %.3f s, %.0f names/s   (target >= 100,000)" % (batch, 100000 / batch))
print("peak RSS of zzh: batch %d KiB, one name %d KiB, --help (no data) %d KiB" % (rss_batch, rss_one, rss_none))
print("  zzh --help        %10.2f MiB   (target <= 5)" % (rss_none / 1024))
print("two data files (wincon.dll + chinaword.txt): %d KiB" % (files // 1024))
print("  peak RSS / files  %10.2f   (target <= 4.0); above the no-data process: %.2f"
      % (rss_batch * 1024 / files, (rss_batch - rss_none) * 1024 / files))
EOF
