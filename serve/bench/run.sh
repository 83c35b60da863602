#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh serve under 64 keep-alive connections for a fixed time, against the floor: a server of the same
# connections and limits (serve/http_listener.h) that answers every request with one fixed JSON body
# (the answer to a name of middling length). wrk asks both in the same run, in turns (floor, service, floor,
# service), each time with the same 1,000 catalogue names in turn; the better turn of each counts.
# Prints requests per second, errors and the 50th and 99th percentile latency of each, and the
# ratio service / floor (target >= 0.5, with no error). Not part of the test suite.
# Usage: serve/bench/run.sh [BUILD_DIR [SECONDS]]   (defaults: build-bench, 10)
set -euo pipefail

top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build-bench}
seconds=${2:-10}
command -v wrk >/dev/null || { echo "serve/bench/run.sh: needs wrk (tools/dev.sh installs it)" >&2; exit 2; }

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_BENCHMARKS=ON -DZZH_BUILD_GUI=OFF \
  -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target zzh_serve zzh_serve_floor zzh_refdata >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

python3 "$top/bench/catalogue_names.py" "$top/refdata" 1000 "$work/names.txt"

"$build/bin/zzh-serve" --listen 127.0.0.1:0 --data "$build/bin" 2>"$work/serve.log" &
pids+=($!)
for _ in $(seq 100); do grep -q 'serving http' "$work/serve.log" && break; sleep 0.1; done
serve_port=$(grep -o '127\.0\.0\.1:[0-9]*' "$work/serve.log" | head -1 | cut -d: -f2)
[ -n "$serve_port" ] || { cat "$work/serve.log"; exit 1; }

# The wrk script asking for each name in turn, and the floor's body: the answer to the name whose
# answer has the median length.
python3 - "$work" "$serve_port" <<'PY'
import json, sys, urllib.parse, urllib.request
work, port = sys.argv[1], sys.argv[2]
names = open(work + "/names.txt", encoding="utf-8").read().splitlines()
paths = ["/api/v1/number?name=" + urllib.parse.quote(n) for n in names]
bodies = [urllib.request.urlopen("http://127.0.0.1:%s%s" % (port, p)).read() for p in paths]
open(work + "/floor.json", "wb").write(sorted(bodies, key=len)[len(bodies) // 2])
with open(work + "/names.lua", "w") as lua:
    lua.write("local paths = {\n" + "".join('  "%s",\n' % p for p in paths) + "}\n")
    lua.write("""local i = 0
request = function()
  i = i % #paths + 1
  return wrk.format("GET", paths[i])
end
done = function(summary, latency, requests)
  local e = summary.errors
  io.write(string.format("RESULT %d %d %d %d %.0f %.0f\\n", summary.requests, summary.duration,
    e.connect + e.read + e.write + e.timeout, e.status, latency:percentile(50), latency:percentile(99)))
end
""")
PY

"$build/bin/zzh_serve_floor" "$work/floor.json" >"$work/floor.log" &
pids+=($!)
for _ in $(seq 100); do grep -q '^port' "$work/floor.log" && break; sleep 0.1; done
floor_port=$(awk '/^port/ {print $2}' "$work/floor.log")

threads=$(( $(nproc) >= 8 ? 4 : 2 ))
measure() {  # PORT -> RESULT requests duration_us socket_errors status_errors p50_us p99_us
  wrk -t"$threads" -c64 -d"${seconds}s" --timeout 5s -s "$work/names.lua" "http://127.0.0.1:$1/" | grep '^RESULT'
}
wrk -t"$threads" -c64 -d1s -s "$work/names.lua" "http://127.0.0.1:$serve_port/" >/dev/null
wrk -t"$threads" -c64 -d1s -s "$work/names.lua" "http://127.0.0.1:$floor_port/" >/dev/null
{
  echo "floor $(measure "$floor_port")"
  echo "serve $(measure "$serve_port")"
  echo "floor $(measure "$floor_port")"
  echo "serve $(measure "$serve_port")"
} >"$work/results"

python3 - "$work/results" "$seconds" <<'PY'
import sys
best = {}
for line in open(sys.argv[1]):
    who, _, requests, duration, sock, status, p50, p99 = line.split()
    r = dict(rps=int(requests) / (int(duration) / 1e6), errors=int(sock) + int(status), p50=float(p50), p99=float(p99))
    if who not in best or r["rps"] > best[who]["rps"]: best[who] = r
print("64 keep-alive connections, %s s per turn, the better of two turns" % sys.argv[2])
for who, label in (("serve", "zzh serve"), ("floor", "floor (fixed body)")):
    b = best[who]
    print("%-20s %10.0f requests/s  errors %d  p50 %.2f ms  p99 %.2f ms" % (label, b["rps"], b["errors"], b["p50"] / 1e3, b["p99"] / 1e3))
ratio = best["serve"]["rps"] / best["floor"]["rps"]
print("zzh serve / floor %10.2f   (target >= 0.5, no error)" % ratio)
PY
