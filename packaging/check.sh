#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# Checks the packages as a cataloguer meets them, on this machine (CI runs it as root on a fresh
# clone after tools/dev.sh test and web-test): builds the four Debian packages (zzh, zzh-gui,
# zzh-records, zzh-server) and the portable .tar.gz; lintian on each .deb, desktop-file-validate and
# appstreamcli on zzh-gui's; the portable tree moved to another folder, with zzh marc, zzh sheet and
# zzh serve; the four installed with apt; then, as an ordinary user in a read-only folder, zzh from
# PATH against the build tree's zzh, zzh marc and zzh sheet, zzh serve (and the browser page when it
# was built), the window started from its desktop entry under Xvfb (a typed name's number read back
# through the copy button, and no file left anywhere), a table of the library's own installed and
# removed again, zzh info; then each of zzh-records, zzh-server and zzh-gui removed on its own, with
# zzh still numbering and naming the missing program's package; last, the purge leaves no file of
# any package behind.
#
#   packaging/check.sh        needs root (it installs the package and adds the user zzh-check)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
user=zzh-check
packages=(zzh zzh-gui zzh-records zzh-server)
page=$top/build-web/zzh.html
title='岚舟通用汉语著者号自动生成系统V1.0'
app_id=io.github.zzh.Zzh

[ "$(id -u)" -eq 0 ] || { echo "check.sh: run as root: it installs the package" >&2; exit 2; }

step() { echo "== check.sh: $*"; }
fail() { echo "check.sh: FAILED: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }
purge_all() {
  local present=()
  for p in "${packages[@]}"; do installed "$p" && present+=("$p"); done
  [ ${#present[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${present[@]}" >/dev/null
}

work=$(mktemp -d /tmp/zzh-check.XXXXXX)
chmod 755 "$work"
pids=()
created_user=
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  purge_all || true
  [ -n "$created_user" ] && userdel -r "$user" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

step "building the packages"
"$top/tools/dev.sh" package >"$work/package.log" 2>&1 || { tail -n 30 "$work/package.log"; fail "tools/dev.sh package"; }
debs=()
for p in "${packages[@]}"; do debs+=("$(ls "$build/${p}"_*_*.deb)"); done
tgz=$(ls "$build"/zzh-*-linux-*.tar.gz)

for deb in "${debs[@]}"; do
  step "lintian $(basename "$deb")"
  lintian --fail-on error,warning --info "$deb" 2>&1 | grep -v 'running with root privileges' || true
  lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian reports an error or a warning"
done
if [ -f "$page" ]; then
  dpkg-deb -c "$build"/zzh-server_*_*.deb | grep -q ' \./usr/share/zzh/zzh\.html$' ||
    fail "zzh-server does not ship the built page $page"
fi

step "desktop entry and AppStream data"
dpkg-deb -x "$build"/zzh-gui_*_*.deb "$work/deb"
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
# A MARCXML record and a CSV sheet, each with one name, for zzh marc and zzh sheet.
cat >"$work/in.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<collection xmlns="http://www.loc.gov/MARC21/slim">
<record><leader>00000nam0 2200000   450 </leader><controlfield tag="001">1</controlfield><datafield tag="701" ind1=" " ind2="0"><subfield code="a">张三</subfield></datafield></record>
</collection>
XML
printf '著者\n张三\n' >"$work/in.csv"
printf '著者,著者号\n张三,%s:2\n' "$want_zhang" >"$work/catalogue.csv"
chmod 644 "$work/in.xml" "$work/in.csv" "$work/catalogue.csv"

# Runs "$@ marc" and "$@ sheet" (zzh as a command, possibly run as the user) on the two inputs into
# the writable folder $1 and checks the number they wrote; then "$@ table learn" on a catalogue of
# one record, whose table "$@ table build" must take.
records_check() {
  local out=$1
  shift
  "$@" marc "$work/in.xml" "$out/out.xml" 2>>"$work/batch.log" || fail "$* marc failed"
  grep -q "<datafield tag=\"905\" ind1=\" \" ind2=\" \"><subfield code=\"e\">$want_zhang</subfield>" "$out/out.xml" ||
    fail "$* marc did not write $want_zhang into 905e: $(cat "$out/out.xml")"
  "$@" sheet "$work/in.csv" "$out/out.csv" 2>>"$work/batch.log" || fail "$* sheet failed"
  grep -q "^张三,$want_zhang" "$out/out.csv" || fail "$* sheet did not write $want_zhang: $(cat "$out/out.csv")"
  "$@" table learn --output "$out/learned.tsv" "$work/catalogue.csv" 2>>"$work/batch.log" ||
    fail "$* table learn failed"
  "$@" table build "$out/learned.tsv" "$out/learned.dll" 2>>"$work/batch.log" ||
    fail "$* table build did not take the learned table"
}

# Starts "$@ serve --listen 127.0.0.1:0" in the background, its process id written to $1 by the
# process itself (zzh becomes zzh-serve in its place), asks it for 张三's number (and for the page at
# / when it was built), stops it with SIGTERM and wants exit status 0.
serve_check() {
  local pidfile=$1 log=$work/serve.log job pid port answer
  shift
  rm -f "$pidfile" "$log"
  "$@" sh -c 'echo $$ >"$0" && exec "$@"' "$pidfile" zzh serve --listen 127.0.0.1:0 2>"$log" &
  job=$!
  pids+=("$job")
  for _ in $(seq 100); do grep -q 'serving http' "$log" 2>/dev/null && break; sleep 0.1; done
  port=$(grep -o '127\.0\.0\.1:[0-9]*' "$log" | head -n 1 | cut -d: -f2)
  [ -n "$port" ] || { cat "$log" >&2; fail "zzh serve did not start"; }
  pid=$(cat "$pidfile")
  pids+=("$pid")
  [ "$(basename "$(readlink "/proc/$pid/exe")")" = zzh-serve ] || fail "zzh serve is not zzh-serve in zzh's place"
  answer=$(curl -fsS "http://127.0.0.1:$port/api/v1/number?name=%E5%BC%A0%E4%B8%89") || fail "no answer from zzh serve"
  grep -q "\"number\":\"$want_zhang\"" <<<"$answer" || fail "zzh serve answered $answer"
  if [ -f "$page" ]; then
    curl -fsS "http://127.0.0.1:$port/" | cmp -s - "$page" || fail "zzh serve does not serve the built page at /"
  fi
  kill -TERM "$pid"
  wait "$job" || fail "zzh serve did not end with status 0 on SIGTERM"
}

step "the portable tree, moved elsewhere"
mkdir "$work/portable" && tar -xzf "$tgz" -C "$work/portable"
mv "$work/portable"/zzh-* "$work/moved"
"$work/moved/bin/zzh" --format jsonl <"$work/names.txt" 2>>"$work/batch.log" | cmp -s - "$work/want.jsonl" ||
  fail "the moved portable tree numbers differently from the build tree"
grep -q "What it needs" "$work/moved/README" || fail "the portable tree's README does not say what it needs"
mkdir "$work/portable-out"
records_check "$work/portable-out" "$work/moved/bin/zzh"
serve_check "$work/portable.pid" env PATH="$work/moved/bin:$PATH"

step "apt install ${packages[*]}"
purge_all
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${debs[@]}" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt install"; }
dpkg-query -L "${packages[@]}" >"$work/installed.txt"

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

step "zzh marc, zzh sheet and zzh serve as the user"
records_check "$runtime" as_user zzh
serve_check "$runtime/serve.pid" as_user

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
grep -q "^readings:   /usr/share/zzh/usual_readings.txt (" <<<"$info" || fail "zzh info does not name the usual readings: $info"
[ "$(as_user zzh 翟永明 2>/dev/null | cut -f2 | cut -c1)" = Z ] || fail "zzh does not take the usual reading zhai2 of 翟"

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

# Each program's package removed on its own: zzh still numbers, and its command names the package.
for removed in zzh-records:marc zzh-server:serve zzh-gui:; do
  package=${removed%%:*} command=${removed#*:}
  step "apt remove $package alone"
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "$package" >/dev/null
  installed zzh || fail "removing $package removed zzh"
  got=$(as_user zzh 张三 | cut -f2)
  [ "$got" = "$want_zhang" ] || fail "without $package zzh gives '$got' for 张三"
  if [ -n "$command" ]; then
    status=0
    message=$(as_user zzh "$command" 2>&1 >/dev/null) || status=$?
    [ "$status" -eq 1 ] && grep -q "^zzh: $command: .*package $package\$" <<<"$message" ||
      fail "zzh $command without $package: status $status, '$message'"
  fi
done

step "apt purge ${packages[*]}"
purge_all
left=$(while read -r path; do
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ $path == */zzh ]]; }; then echo "$path"; fi
done <"$work/installed.txt")
[ -z "$left" ] || fail "the purge left: $left"
step "all checks passed"
