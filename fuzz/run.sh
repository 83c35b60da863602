#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# fuzz/run.sh TIME [TARGET ...]
# Builds the libFuzzer targets with clang-14 into build-fuzz/ and runs each target (default: all)
# for TIME seconds, starting from the committed seeds in fuzz/corpus/TARGET (and the tokens in
# fuzz/TARGET.dict, where there is one). New inputs go to
# build-fuzz/corpus/TARGET, crashes to build-fuzz/crashes/. Exits non-zero when a target fails.
set -euo pipefail

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh TIME [TARGET ...]" >&2
  exit 2
fi
time_s=$1
shift
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_container fuzz_table_load fuzz_engine fuzz_replace fuzz_table_manifest fuzz_csv fuzz_xlsx fuzz_table_check fuzz_reading_hints fuzz_statement fuzz_iso2709 fuzz_iso2709_editor fuzz_marcxml_editor fuzz_table_learning fuzz_service_batch fuzz_service_request)

CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZZH_BUILD_FUZZERS=ON -DZZH_BUILD_GUI=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j8

# The longest useful input per target: a container with a whole scrambled span behind the marker, a
# table of a few dozen lines, a name, three short texts, a few records.
max_len() {
  case $1 in
    fuzz_container) echo 10000 ;;
    fuzz_table_load | fuzz_table_check) echo 1024 ;;
    fuzz_engine) echo 256 ;;
    fuzz_iso2709 | fuzz_iso2709_editor | fuzz_service_request) echo 2048 ;;
    fuzz_marcxml_editor | fuzz_xlsx) echo 4096 ;;
    fuzz_table_learning) echo 2048 ;;
    *) echo 512 ;;
  esac
}

passed=0
failed=0
mkdir -p "$build/crashes"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  log="$build/$t.log"
  # A target's dictionary, when it has one (fuzz/TARGET.dict): the tokens of its format.
  dict=()
  [ -f "$top/fuzz/$t.dict" ] && dict=(-dict="$top/fuzz/$t.dict")
  echo "== $t: ${time_s} s"
  if "$build/bin/$t" "$corpus" "$top/fuzz/corpus/$t" "${dict[@]}" -max_total_time="$time_s" -max_len="$(max_len "$t")" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/crashes/$t-" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "$t: ok, ${runs:-?} executions"
    passed=$((passed + 1))
  else
    echo "$t: FAILED (log $log)"
    tail -40 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
