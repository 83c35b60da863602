#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# The installer and the portable zip in a fresh Wine prefix: installed silently for the current user (/S) and for all
# users (/ALLUSERS /S); the programs run from the installed folder (zzh.exe gives the Linux zzh's
# number, the window opens and numbers under Xvfb); each uninstalled silently, after which the
# prefix's files and the uninstall keys are as they were before, once Windows has started again (when
# it deletes the uninstaller's copy of itself in the temporary folder, as NSIS asks it to).
#   xvfb-run -a tests/windows/installer_test.sh WIN_BUILD_DIR LINUX_ZZH   (a display for the window)
set -euo pipefail
build=$(cd "$1" && pwd)
linux=$2
setup="$build/zzh-1.0-setup.exe"
export WINEPREFIX="$build/wine-install" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
wineboot --init </dev/null >/dev/null 2>&1
wineserver -w

keys=('HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall')
# Every file and folder of the prefix's drive C: and the uninstall keys. Wine's own windows folder
# aside, and the user's temporary folder, where the uninstaller's copy of itself leaves an empty
# ~nsuN.tmp folder after Windows has deleted the copy (NSIS asks for the file and the folder; Wine
# deletes the file alone).
state() {
  (cd "$WINEPREFIX/drive_c" && find . \( -path ./windows -o -path './users/*/Temp' \) -prune -o -print | LC_ALL=C sort)
  local key
  for key in "${keys[@]}"; do wine reg query "$key" /s 2>/dev/null | tr -d '\r' | grep -i zzh || true; done
}
failed=0
fail() { echo "FAIL $*"; failed=1; }
state > "$build/prefix-before.txt"

check_installed() {  # WINDOWS_FOLDER UNIX_FOLDER SHORTCUT_FOLDER KEY WHAT
  local folder=$1 unix=$2 menu=$3 key=$4 what=$5 name
  for name in zzh.exe zzh-gui.exe wincon.dll chinaword.txt usual_readings.txt zzh-guide.html README.txt copyright.txt uninstall.exe; do
    [ -f "$unix/$name" ] || fail "$what: $name is not installed"
  done
  [ -f "$menu/通用汉语著者号.lnk" ] || fail "$what: no Start menu entry"
  wine reg query "$key\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\zzh" /v UninstallString \
    >/dev/null 2>&1 || fail "$what: no uninstall key"
  local want got
  want=$("$linux" 张三)
  got=$(wine "$unix/zzh.exe" 张三)
  [ "$got" = "$want" ] || fail "$what: the installed zzh.exe gives '$got', the Linux zzh '$want'"
  wine "$unix/zzh.exe" info | tr -d '\r' | grep -qF "container:  $folder\\wincon.dll" ||
    fail "$what: the installed zzh.exe does not read its own folder's container"
  # A library's own table, installed for the user, is used instead of the shipped one until uninstalled.
  printf 'surname\treading\tsegment\tnumber\tsubtable\n张\tzhang1\tA\t100\t0\n' > "$build/own-table.tsv"
  wine "$unix/zzh.exe" table install "$(winepath -w "$build/own-table.tsv")" >/dev/null 2>&1 ||
    fail "$what: zzh.exe table install failed"
  got=$(wine "$unix/zzh.exe" 张三)
  [ "$got" = "$(printf '张三\tZ100')" ] || fail "$what: the installed zzh.exe gives '$got' with the user's own table"
  wine "$unix/zzh.exe" table uninstall >/dev/null 2>&1 || fail "$what: zzh.exe table uninstall failed"
  rm -f "$build/own-table.tsv"
  # The window from the installed folder.
  local place
  place=$(mktemp)
  wine "$build/bin/gui_test.exe" --show "$folder\\zzh-gui.exe" 张三 "$(winepath -w "$place")" || true
  [ -s "$place" ] || fail "$what: the installed window did not open and number"
  rm -f "$place"
  wineserver -k 2>/dev/null || true
  wineserver -w
  echo "checked $what"
}

# One installation: installed silently with OPTIONS, checked, uninstalled, and the prefix compared
# with what it was before.
install_and_uninstall() {  # OPTIONS FOLDER START_MENU_FOLDER KEY WHAT
  local options=$1 folder=$2 menu=$3 key=$4 what=$5
  # shellcheck disable=SC2086 # the options are words
  wine "$setup" $options /S
  wineserver -w
  check_installed "$folder" "$(winepath -u "$folder")" "$menu" "$key" "$what"
  # shellcheck disable=SC2086
  wine "$(winepath -u "$folder")/uninstall.exe" $options /S
  wineserver -w
  wineboot --restart </dev/null >/dev/null 2>&1
  wineserver -w
  state > "$build/prefix-after.txt"
  diff "$build/prefix-before.txt" "$build/prefix-after.txt" || fail "the uninstaller ($what) left the prefix changed"
}

# The folders as Windows names them in this prefix.
folder_of() { wine cmd /c echo "%$1%" </dev/null | tr -d '\r'; }
install_and_uninstall "" "$(folder_of LOCALAPPDATA)\\Programs\\zzh" \
  "$(winepath -u "$(folder_of APPDATA)")/Microsoft/Windows/Start Menu/Programs" HKCU "for the current user"
install_and_uninstall /ALLUSERS "$(folder_of ProgramFiles)\\zzh" \
  "$(winepath -u "$(folder_of ProgramData)")/Microsoft/Windows/Start Menu/Programs" HKLM "for all users"

# The portable zip, unpacked into a folder with Chinese characters in its name, runs from there.
portable="$(winepath -u 'C:\')/便携 zzh"
python3 -m zipfile -e "$build/zzh-1.0-win64.zip" "$portable"
got=$(wine "$portable/zzh-1.0-win64/zzh.exe" 张三)
[ "$got" = "$("$linux" 张三)" ] || fail "the portable zzh.exe gives '$got'"
wine "$portable/zzh-1.0-win64/zzh.exe" info | tr -d '\r' | grep -qF 'container:  C:\便携 zzh\zzh-1.0-win64\wincon.dll' ||
  fail "the portable zzh.exe does not read its own folder's container"
rm -rf "$portable"
echo "checked the portable zip"

[ "$failed" = 0 ] && echo "the installer installs, runs and uninstalls leaving the prefix as it was"
exit "$failed"
