#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# Checks the packages as a cataloguer meets them, on this machine (CI runs it as root on a fresh
# clone after tools/dev.sh test): builds both packages; lintian, desktop-file-validate and
# appstreamcli on what the .deb holds; the portable tree moved to another folder; the .deb installed
# with apt; then, as an ordinary user in a read-only folder, zzh from PATH against the build tree's
# zzh, the window started from its desktop entry under Xvfb (a typed name's number read back through
# the copy button, and no file left anywhere), a table of the library's own installed and removed
# again, zzh info; last, the purge leaves no file of the package behind.
#
#   packaging/check.sh        needs root (it installs the package and adds the user zzh-check)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
user=zzh-check
title='岚舟通用汉语著者号自动生成系统V1.0'
app_id=io.github.zzh.Zzh

[ "$(id -u)" -eq 0 ] || { echo "check.sh: run as root: it installs the package" >&2; exit 2; }

step() { echo "== check.sh: $*"; }
fail() { echo "check.sh: FAILED: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/zzh-check.XXXXXX)
chmod 755 "$work"
pids=()
created_user=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if dpkg-query -W -f='${Status}' zzh 2>/dev/null | grep -q 'ok installed'; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zzh >/dev/null || true
  fi
  [ -n "$created_user" ] && userdel -r "$user" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

step "building the packages"
"$top/tools/dev.sh" package >"$work/package.log" 2>&1 || { tail -n 30 "$work/package.log"; fail "tools/dev.sh package"; }
deb=$(ls "$build"/zzh_*_*.deb)
tgz=$(ls "$build"/zzh-*-linux-*.tar.gz)

step "lintian $(basename "$deb")"
lintian --fail-on error,warning --info "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports an error or a warning"

step "desktop entry and AppStream data"
dpkg-deb -x "$deb" "$work/deb"
desktop-file-validate "$work/deb/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/deb/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

# Names of every kind: plain, compound and polyphonic surnames, a rare one, digits, a role word, a
# body, Latin letters, an empty line.
printf '%s\n' 张三 欧阳修 曾国藩 单田芳 仉三 鲁迅 巴金 诸葛亮 司马迁 王2明 李四主编 北京大学 \
  'Li Lei' '' 尉迟恭 解缙 乐嘉 >"$work/names.txt"
chmod 644 "$work/names.txt"
# Their batch messages on standard error are the same for every run and go to a log.
"$build/bin/zzh" --format jsonl <"$work/names.txt" >"$work/want.jsonl" 2>"$work/batch.log"
want_zhang=$("$build/bin/zzh" 张三 | cut -f2)

step "the portable tree, moved elsewhere"
mkdir "$work/portable" && tar -xzf "$tgz" -C "$work/portable"
mv "$work/portable"/zzh-* "$work/moved"
"$work/moved/bin/zzh" --format jsonl <"$work/names.txt" 2>>"$work/batch.log" | cmp -s - "$work/want.jsonl" ||
  fail "the moved portable tree numbers differently from the build tree"

step "apt install $(basename "$deb")"
if dpkg-query -W -f='${Status}' zzh 2>/dev/null | grep -q 'ok installed'; then
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zzh >/dev/null
fi
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt install"; }
dpkg-query -L zzh >"$work/installed.txt"

step "zzh 张三 from PATH, started in /"
got=$(cd / && zzh 张三)
[ "$got" = "张三	$want_zhang" ] || fail "zzh 张三 in / gave '$got', the build tree '$want_zhang'"

step "an ordinary user in a read-only folder"
if ! getent passwd "$user" >/dev/null; then
  useradd --create-home --shell /bin/sh "$user"
  created_user=1
fi
home=$(getent passwd "$user" | cut -d: -f6)
rm -f "$home/.local/share/zzh/wincon.dll"
runtime="$work/runtime" && mkdir -m 700 "$runtime" && chown "$user:" "$runtime"
readonly_dir="$work/readonly" && mkdir -m 555 "$readonly_dir"
as_user() {
  (cd "$readonly_dir" && runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 \
    XDG_RUNTIME_DIR="$runtime" DISPLAY="${DISPLAY:-}" "$@")
}
as_user test ! -w . || fail "the folder is writable for $user"
as_user test ! -w /usr/bin || fail "/usr/bin is writable for $user"
as_user zzh --format jsonl <"$work/names.txt" 2>>"$work/batch.log" | cmp -s - "$work/want.jsonl" ||
  fail "zzh from PATH numbers differently from the build tree's zzh"

display=90
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp -ac >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$display"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/$app_id.desktop)

# Starts the window as the user from its desktop entry's Exec line, types $1, presses Enter, copies
# the number with the copy button (Tab to it from the name entry) and prints the clipboard; then
# ends the program and fails when it left any file owned by the user anywhere.
window_number() {
  local stamp="$work/stamp" gui wid pid number left
  touch "$stamp" && sleep 1
  as_user sh -c "exec $exec_line" >"$work/gui.log" 2>&1 &
  gui=$!
  pids+=("$gui")
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name "^${title}\$" | head -n 1) ||
    { cat "$work/gui.log" >&2; fail "the main window did not appear (a start-up box?)"; }
  xdotool windowfocus --sync "$wid"
  sleep 0.5
  xdotool type --delay 100 "$1"
  xdotool key Return
  sleep 0.5
  xdotool key Tab Tab Tab space
  sleep 0.5
  number=$(timeout 10 xclip -o -selection clipboard)
  pid=$(xdotool getwindowpid "$wid")
  kill "$pid"
  wait "$gui" 2>/dev/null || true
  left=$(find / -xdev \( -path /proc -o -path /sys -o -path /dev \) -prune -o -user "$user" -newer "$stamp" \
    ! -path "$home" ! -path "$runtime" -print)
  [ -z "$left" ] || fail "the window left files behind: $left"
  echo "$number"
}

step "the window from its desktop entry under Xvfb"
got=$(window_number 张三)
[ "$got" = "$want_zhang" ] || fail "the window copied '$got' for 张三, zzh gives '$want_zhang'"

step "zzh info on the installed package"
info=$(as_user zzh info)
grep -q "^container:  /usr/share/zzh/wincon.dll (" <<<"$info" || fail "zzh info does not name the shipped container"
grep -q "^table:      the shipped open table" <<<"$info" || fail "zzh info does not know the shipped table: $info"

step "a table of the library's own"
printf 'surname\treading\tsegment\tnumber\tsubtable\n张\tzhang1\tA\t100\t0\n' >"$work/own.tsv"
chmod 644 "$work/own.tsv"
as_user zzh table install "$work/own.tsv"
own=$(as_user zzh 张三 | cut -f2)
[ "$own" = Z100 ] && [ "$own" != "$want_zhang" ] || fail "zzh gives '$own' for 张三 with the own table"
got=$(window_number 张三)
[ "$got" = "$own" ] || fail "the window copied '$got' for 张三 with the own table, zzh gives '$own'"
info=$(as_user zzh info)
echo "$info"
grep -q "^container:  $home/.local/share/zzh/wincon.dll (" <<<"$info" || fail "zzh info does not name the own table"
grep -q "^dictionary: /usr/share/zzh/chinaword.txt (" <<<"$info" || fail "zzh info does not name the dictionary"
grep -q "^table:      a table of its own" <<<"$info" || fail "zzh info takes the own table for the shipped one"
as_user zzh table uninstall
got=$(as_user zzh 张三 | cut -f2)
[ "$got" = "$want_zhang" ] || fail "after uninstall zzh gives '$got' for 张三"

step "apt purge zzh"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq zzh >/dev/null
left=$(while read -r path; do
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ $path == */zzh ]]; }; then echo "$path"; fi
done <"$work/installed.txt")
[ -z "$left" ] || fail "the purge left: $left"
step "all checks passed"
