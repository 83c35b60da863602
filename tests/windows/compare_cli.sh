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

# Every two-byte sequence of GB18030's two-byte range (a line a lead byte) and random bytes, read as
# GB18030: the same numbers and exit status. The names themselves may differ where the system's code
# page reads a rare character otherwise than the C library (Wine's GBK, standing in for the missing
# code page 54936, reads the vertical forms and the characters GB18030-2005 moved out of the Private
# Use Area as private characters); none of those is numbered.
python3 - "$work" <<'PYTHON'
import random, sys
work = sys.argv[1]
trails = list(range(0x40, 0x7F)) + list(range(0x80, 0xFF))
with open(work + "/two_byte.txt", "wb") as out:
    for lead in range(0x81, 0xFF):
        out.write(b"".join(bytes([lead, trail]) for trail in trails) + b"\n")
# Every four-byte sequence of the Basic Multilingual Plane (81 30 81 30 on), ten a line after 张: the
# Windows converter reads them by its own table, made from iconv, as the C library does.
sequences = []
for index in range(39420):
    fourth, index = index % 10, index // 10
    third, index = index % 126, index // 126
    second, first = index % 10, index // 10
    sequences.append(bytes([0x81 + first, 0x30 + second, 0x81 + third, 0x30 + fourth]))
with open(work + "/four_byte.txt", "wb") as out:
    for start in range(0, len(sequences), 10):
        out.write(b"\xd5\xc5" + b"".join(sequences[start:start + 10]) + b"\n")
pick = random.Random(2026)
with open(work + "/random.txt", "wb") as out:
    for _ in range(300):
        out.write(pick.randbytes(40).replace(b"\n", b" ") + b"\n")
PYTHON
compare "every four-byte GB18030 sequence of the plane" "$work/four_byte.txt" --encoding gb18030 --summary
for input in two_byte random; do
  status_linux=0 status_windows=0
  "$linux" --encoding gb18030 < "$work/$input.txt" 2>/dev/null | awk -F'\t' '{print $NF}' > "$work/numbers.linux" ||
    status_linux=$?
  wine "$windows" --encoding gb18030 < "$work/$input.txt" 2>/dev/null | awk -F'\t' '{print $NF}' \
    > "$work/numbers.windows" || status_windows=$?
  if ! cmp -s "$work/numbers.linux" "$work/numbers.windows" || [ "$status_linux" != "$status_windows" ]; then
    echo "FAIL GB18030 $input: the numbers differ"
    failed=1
  fi
  echo "compared the numbers of GB18030 $input"
done

[ "$failed" = 0 ] && echo "zzh.exe gives the Linux zzh's output byte for byte"
exit "$failed"
