#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# Takes the README's picture of the desktop program as a user sees it: starts zzh-gui in a real X
# window under Xvfb (with the openbox window manager, when installed, for the title bar), types a
# name, presses Enter and saves a PNG of the window with its frame.
#
#   tools/gui/screenshot.sh [BIN_DIR [OUTPUT_PNG [NAME]]]   defaults: build/bin docs/zzh-gui.png 张三
#
# Needs the Debian packages xvfb, xdotool, x11-utils, imagemagick and fonts-noto-cjk; openbox is
# optional (without it the window has no title bar).
set -euo pipefail

bin_dir=${1:-build/bin}
out=${2:-docs/zzh-gui.png}
name=${3:-张三}
title='岚舟通用汉语著者号自动生成系统V1.0'

for tool in Xvfb xdotool xwininfo xdpyinfo import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is not installed" >&2; exit 2; }
done
[[ -x $bin_dir/zzh-gui ]] || { echo "screenshot.sh: no $bin_dir/zzh-gui (build first)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=90
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

if command -v openbox >/dev/null; then
  # openbox draws a maximise button even on a window that asks for none (it only disables it), so
  # the title layout leaves it out: the picture shows the buttons the window asks for.
  cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>Clearlooks</name><titleLayout>NLIC</titleLayout></theme>
</openbox_config>
XML
  openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
  pids+=($!)
  sleep 1
fi

"$bin_dir/zzh-gui" >"$work/zzh-gui.log" 2>&1 &
pids+=($!)
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1) || {
  echo "screenshot.sh: the main window did not appear (a start-up box?)" >&2
  import -window root "$work/failed.png" && cp "$work/failed.png" "${out%.png}-failed.png"
  exit 1
}
xdotool windowactivate --sync "$wid" || xdotool windowfocus --sync "$wid"
sleep 0.5
xdotool type --delay 120 "$name"
xdotool key Return
sleep 1

# The client's place on the screen, widened by the frame that the window manager put around it.
read -r x y w h < <(xwininfo -id "$wid" | awk '
  /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
  END {print x, y, w, h}')
read -r left right top bottom < <(xprop -id "$wid" _NET_FRAME_EXTENTS 2>/dev/null |
  sed -n 's/.*= *//p' | tr -d ',' ; echo)
left=${left:-0} right=${right:-0} top=${top:-0} bottom=${bottom:-0}
import -window root "$work/screen.png"
mkdir -p "$(dirname "$out")"
convert "$work/screen.png" -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage \
  -strip -colors 256 "PNG8:$out"
echo "screenshot.sh: $out ($((w))x$((h)) client area, name $name)"
