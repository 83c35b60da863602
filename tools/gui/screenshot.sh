#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# Takes the README's picture of the desktop program as a user sees it, and checks the windows
# under a real window manager: starts zzh-gui in a real X window under Xvfb and openbox, checks
# that the main window's outer size (frame and title bar included) is 650 x 455, opens the
# pronunciation chooser with a polyphonic surname and checks that openbox drew no frame of its own
# around it (the chooser's own title bar carries the title alone: no window menu, no minimise,
# maximise or close button), that minimising the chooser leaves both windows on screen and that
# Enter answers it; then types a name, presses Enter and saves a PNG of the main window with its
# frame.
#
#   tools/gui/screenshot.sh [BIN_DIR [OUTPUT_PNG [NAME [POLYPHONIC_NAME [CHOOSER_PNG]]]]]
#   defaults: build/bin docs/zzh-gui.png 张三 翟明 (no chooser picture)
#
# Exits 1 when a check fails (the picture is still written), 2 when a tool is missing. Needs the
# Debian packages xvfb, openbox, xdotool, x11-utils, imagemagick and fonts-noto-cjk.
set -euo pipefail
export LC_ALL=C.UTF-8

bin_dir=${1:-build/bin}
out=${2:-docs/zzh-gui.png}
name=${3:-张三}
polyphonic=${4:-翟明}
chooser_out=${5:-}
title='岚舟通用汉语著者号自动生成系统V1.0'
chooser_title="为多音字“${polyphonic:0:1}”选择读音"

for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo import convert; do
  command -v "$tool" >/dev/null || { echo "screenshot.sh: $tool is not installed" >&2; exit 2; }
done
[[ -x $bin_dir/zzh-gui ]] || { echo "screenshot.sh: no $bin_dir/zzh-gui (build first)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
failed=0
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

check() {  # check DESCRIPTION COMMAND...: prints the outcome, remembers a failure
  if "${@:2}"; then
    echo "screenshot.sh: ok: $1"
  else
    echo "screenshot.sh: FAILED: $1" >&2
    failed=1
  fi
}

# Polls COMMAND... up to 5 s.
wait_for() {
  for _ in $(seq 50); do "$@" && return 0; sleep 0.1; done
  return 1
}

frame_extents() {  # left right top bottom of the frame the window manager drew around window $1
  local extents
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  echo "${extents:-0 0 0 0}"
}

outer_size() {  # WIDTHxHEIGHT of window $1 with its frame
  local w h left right top bottom
  read -r w h < <(xwininfo -id "$1" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
  read -r left right top bottom < <(frame_extents "$1")
  echo "$((w + left + right))x$((h + top + bottom))"
}

wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | sed -n 's/.*window state: *//p'; }
both_shown() { [[ $(wm_state "$1") == Normal && $(wm_state "$2") == Normal ]]; }
is_outer() { [[ $(outer_size "$1") == "$2" ]]; }
gone() { ! xwininfo -id "$1" >/dev/null 2>&1 || ! xwininfo -id "$1" | grep -q 'IsViewable'; }

display=90
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
wait_for xdpyinfo >/dev/null 2>&1 || { echo "screenshot.sh: Xvfb did not start" >&2; exit 1; }

# openbox draws a maximise button even on a window that asks for none (it only disables it), so
# the title layout leaves it out: the picture shows the buttons the main window asks for. The
# chooser's checks do not depend on this: openbox draws no title bar for it at all.
cat >"$work/rc.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>Clearlooks</name><titleLayout>NLIC</titleLayout></theme>
</openbox_config>
XML
openbox --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

"$bin_dir/zzh-gui" >"$work/zzh-gui.log" 2>&1 &
pids+=($!)
wid=$(timeout 20 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1) || {
  echo "screenshot.sh: the main window did not appear (a start-up box?)" >&2
  import -window root "$work/failed.png" && cp "$work/failed.png" "${out%.png}-failed.png"
  exit 1
}
xdotool windowactivate --sync "$wid" || xdotool windowfocus --sync "$wid"

# The main window: the layout's 650 x 455 is the outer size, so the client area is smaller by the
# frame that openbox drew.
wait_for is_outer "$wid" 650x455 || true
check "main window outer size $(outer_size "$wid") (frame left right top bottom: $(frame_extents "$wid"))" \
  is_outer "$wid" 650x455

# The chooser, opened by a polyphonic surname.
sleep 0.5
xdotool type --delay 120 "$polyphonic"
xdotool key Return
if did=$(timeout 10 xdotool search --sync --onlyvisible --name "^${chooser_title}\$" | head -n 1); then
  sleep 0.5
  if [[ -n $chooser_out ]]; then
    read -r cx cy < <(xwininfo -id "$did" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
    import -window root "$work/screen.png"
    convert "$work/screen.png" -crop "218x171+$cx+$cy" +repage -strip "$chooser_out"
  fi
  motif=$(xprop -id "$did" _MOTIF_WM_HINTS | sed -n 's/.*= *//p')
  check "chooser titled “${chooser_title}”, outer size $(outer_size "$did")" is_outer "$did" 218x171
  check "openbox drew no frame, title bar or buttons around the chooser (frame: $(frame_extents "$did"), Motif hints: $motif)" \
    test "$(frame_extents "$did")" = "0 0 0 0"
  xdotool windowminimize "$did" || true
  sleep 0.5
  check "minimising the chooser leaves it and the main window on screen" wait_for both_shown "$did" "$wid"
  xdotool windowactivate --sync "$did" || true
  xdotool key Return
  check "Enter answers the chooser" wait_for gone "$did"
else
  check "the chooser “${chooser_title}” appeared for $polyphonic" false
fi

# The picture: a plain request in the main window.
xdotool windowactivate --sync "$wid" || xdotool windowfocus --sync "$wid"
sleep 0.5
xdotool type --delay 120 "$name"
xdotool key Return
sleep 1

# The client's place on the screen, widened by the frame that the window manager put around it.
read -r x y w h < <(xwininfo -id "$wid" | awk '
  /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF}
  END {print x, y, w, h}')
read -r left right top bottom < <(frame_extents "$wid")
import -window root "$work/screen.png"
mkdir -p "$(dirname "$out")"
convert "$work/screen.png" -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage \
  -strip -colors 256 "PNG8:$out"
echo "screenshot.sh: $out ($((w + left + right))x$((h + top + bottom)) with its frame, name $name)"
exit "$failed"
