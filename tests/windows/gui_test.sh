#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# zzh-gui.exe under Wine and Xvfb: its UI test (gui_test.exe), then, with OUT.png given, a picture
# of the window after a request for 张三 on Wine's own desktop (which draws the title bar).
#   tests/windows/gui_test.sh WIN_BIN_DIR LINUX_ZZH [OUT.png]
# Needs WINEPREFIX set to a prefix with a CJK font linked (tools/dev.sh windows-test makes one),
# xvfb-run and, for the picture, ImageMagick's import.
set -euo pipefail
if [ "${1:-}" = --on-display ]; then
  # The part under Xvfb: Wine's services and desktop on its display, the test, then the picture.
  bin=$2 number=$3 out=$4
  wineserver -p5
  wineboot </dev/null >/dev/null 2>&1
  wine "$bin/gui_test.exe" "$(winepath -w "$bin/zzh-gui.exe")" "$number"
  [ -n "$out" ] || exit 0
  place=$(mktemp)
  wine explorer /desktop=zzh,760x560 "$bin/gui_test.exe" --show "$(winepath -w "$bin/zzh-gui.exe")" 张三 \
    "$(winepath -w "$place")" &
  for _ in $(seq 60); do [ -s "$place" ] && break; sleep 0.5; done
  read -r x y width height < "$place"
  rm -f "$place"
  sleep 1
  import -window root -crop "${width}x${height}+${x}+${y}" +repage "$out"
  wineserver -k
  echo "picture of the window: $out"
  exit 0
fi
bin=$(cd "$1" && pwd)
number=$("$2" 张三 | cut -f2)
out=${3:+$(realpath -m "$3")}
# A wineserver started without the display is ended first, so that Wine's services and desktop
# run on Xvfb's.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --on-display "$bin" "$number" "$out"
