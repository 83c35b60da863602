#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh.exe under Wine against the Linux zzh: the same standard output, standard error and exit status,
# byte for byte, for the names of every kind in names.txt, as tsv and as jsonl, read as UTF-8 and as
# GB18030 (with CRLF line ends, as a Windows program saves them), given as arguments too.
#   tests/windows/compare_cli.sh LINUX_ZZH WINDOWS_ZZH_EXE
# Needs WINEPREFIX set to a prefix (tools/dev.sh windows-test makes one).
set -euo pipefail
linux=$1
windows=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

iconv -f UTF-8 -t GB18030 "$here/names.txt" | sed 's/$/\r/' > "$work/names_gb18030.txt"
failed=0
compare() {  # NAME INPUT ARGS...
  local name=$1 input=$2
  shift 2
  local status_linux=0 status_windows=0
  "$linux" "$@" < "$input" > "$work/out.linux" 2> "$work/err.linux" || status_linux=$?
  wine "$windows" "$@" < "$input" > "$work/out.windows" 2> "$work/err.windows" || status_windows=$?
  if [ "$status_linux" != "$status_windows" ]; then
    echo "FAIL $name: exit status $status_linux on Linux, $status_windows on Windows"
    failed=1
  fi
  for stream in out err; do
    if ! cmp -s "$work/$stream.linux" "$work/$stream.windows"; then
      echo "FAIL $name: standard ${stream/err/error}${stream/out/put} differs"
      diff "$work/$stream.linux" "$work/$stream.windows" | head -10 || true
      failed=1
    fi
  done
  [ -s "$work/out.linux" ] || { echo "FAIL $name: no output"; failed=1; }
  echo "compared $name"
}

for format in tsv jsonl; do
  compare "$format, UTF-8" "$here/names.txt" --format "$format" --summary
  compare "$format, GB18030" "$work/names_gb18030.txt" --format "$format" --encoding gb18030 --summary
done
compare "names as arguments" /dev/null --format jsonl 张三 欧阳修 翟明 '（清）曹雪芹'
compare "a chosen reading" "$here/names.txt" --reading 翟=zhai2
[ "$failed" = 0 ] && echo "zzh.exe gives the Linux zzh's output byte for byte"
exit "$failed"
