#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# Set-up on a fresh Debian 12 machine, then one of:
#   tools/dev.sh start   build and start the desktop program (zzh-gui)
#   tools/dev.sh test    build and run every test
#   tools/dev.sh build   only build
#   tools/dev.sh package build the Debian package and the portable .tar.gz into build/
#   tools/dev.sh web     build the browser page build-web/zzh.html (Emscripten)
#   tools/dev.sh web-test  build the page and test it in headless Chromium and Firefox
#   tools/dev.sh windows   cross-build zzh.exe and zzh-gui.exe for 64-bit Windows into build-win/
#                          (MinGW-w64), the portable zip and the installer
#   tools/dev.sh windows-test  build for Windows and test it under Wine (the window under Xvfb)
# Missing Debian packages are installed first (as root, or through sudo).
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"

packages=(
  build-essential cmake pkg-config python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libutfcpp-dev libcli11-dev nlohmann-json3-dev libboost-dev wrk
  libyaz-dev yaz libxml2-dev libzip-dev libpugixml-dev libexpat1-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-qpa-plugins libgl-dev
  fonts-noto-cjk unicode-data iso-codes opencc libopencc-data
  clang-14 libclang-rt-14-dev
  xvfb xauth x11-utils imagemagick xdotool openbox time util-linux
  dpkg-dev file lintian desktop-file-utils appstream xclip curl
)
# Only the browser page needs these; `web` and `web-test` install them (npm only when no npm is on
# the PATH: a Node.js from elsewhere brings its own).
web_packages=(emscripten chromium firefox-esr)
# The Windows build and its tests under Wine; `windows` and `windows-test` install them.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 nsis)

install_missing() {
  local missing=()
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  # Debian's hardening flags, so that the package's binaries are built as Debian builds its own.
  local flags=()
  if command -v dpkg-buildflags >/dev/null; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    flags=("-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
           "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)")
  fi
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
  cmake --build "$build" -j"$(nproc)" "$@"
}

# The page: the core in WebAssembly (build-web/), the shipped container packed by the native zzh-pack
# (build/), and the native targets given as arguments (the page's tests compare it with zzh).
# Emscripten's JavaScript optimiser needs Debian's acorn, which a newer node than Debian's does not
# look for by itself.
build_web() {
  local npm=()
  command -v npm >/dev/null || npm=(npm)
  install_missing "${web_packages[@]}" "${npm[@]}"
  configure_and_build --target zzh_pack "$@"
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  emcmake cmake -S "$top" -B "$top/build-web" -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_WEB=ON \
    -DZZH_BUILD_GUI=OFF -DZZH_BUILD_CLI=OFF -DZZH_BUILD_SERVE=OFF -DZZH_BUILD_RECORDS=OFF -DBUILD_TESTING=OFF \
    -DZZH_PACK_TOOL="$build/bin/zzh-pack"
  cmake --build "$top/build-web" -j"$(nproc)"
}

# Windows: the core, zzh.exe and zzh-gui.exe cross-built with MinGW-w64 into build-win/ (cmake/mingw-w64-x86_64.cmake),
# with the shipped container packed by the native zzh-pack (build/) and the native zzh built beside it
# for the comparison; then the results packed: the portable zip and the NSIS installer. Wine runs in a
# prefix of its own in build-win/wine.
win_build="$top/build-win"
build_windows() {
  install_missing "${windows_packages[@]}"
  configure_and_build --target zzh_pack zzh_cli zzh_refdata
  cmake -S "$top" -B "$win_build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZZH_BUILD_GUI=OFF -DZZH_BUILD_SERVE=OFF -DZZH_BUILD_RECORDS=OFF \
    -DZZH_PACK_TOOL="$build/bin/zzh-pack"
  cmake --build "$win_build" -j"$(nproc)"
  (cd "$win_build" && cpack -G ZIP >/dev/null)
  cmake --build "$win_build" --target zzh_installer
  ls "$win_build"/zzh-*-win64.zip "$win_build"/zzh-*-setup.exe
}

start_wine() {
  export WINEPREFIX="$win_build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  # One wineserver for every run that follows; it ends by itself ten seconds after the last. One
  # still running from a run just before is shared the same way (wineserver then says so and fails).
  mkdir -p "$WINEPREFIX"
  wineserver -p10 2>/dev/null || true
  # Wine's own services (started with the prefix) on no pipe of ours: a test's output pipe that they
  # inherited would stay open, and ctest would wait for it.
  wineboot --init </dev/null >/dev/null 2>&1
  # Chinese text in the window's font (Tahoma) and the boxes' through Windows' font linking, to
  # Debian's Noto Sans CJK (fonts-noto-cjk), which Wine finds through fontconfig.
  # Wine does not find the symbol font of the title bars' buttons in Debian's fonts-wine by itself.
  ln -sf /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"
  local font
  for font in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' /v "$font" \
      /t REG_MULTI_SZ /d 'NotoSansCJK-Regular.ttc,Noto Sans CJK SC' /f </dev/null >/dev/null 2>&1
  done
}

case "${1:-}" in
  start)
    # Without a display the window cannot open (Qt would abort); say so before a long build.
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
      echo "dev.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the window zzh-gui cannot open." >&2
      echo "dev.sh: use the command-line tool instead: tools/dev.sh build && build/bin/zzh 张三" >&2
      exit 1
    fi
    install_missing
    configure_and_build
    if [ -x "$build/bin/zzh-gui" ]; then
      exec "$build/bin/zzh-gui"
    fi
    exec "$build/bin/zzh" --format jsonl 张三
    ;;
  test)
    install_missing
    configure_and_build
    cd "$build"
    ctest --output-on-failure -j"$(nproc)"
    ;;
  build)
    install_missing
    configure_and_build
    ;;
  package)
    install_missing
    configure_and_build
    (cd "$build" && cpack)
    ls "$build"/zzh*_*.deb "$build"/zzh-*.tar.gz
    ;;
  web)
    build_web
    ;;
  web-test)
    build_web zzh_cli zzh_refdata
    (cd "$top/web" && npm ci --no-audit --no-fund --loglevel=error)
    for browser in chromium firefox; do
      echo "The page's tests in $browser"
      node "$top/tests/web/page_test.js" --page "$top/build-web/zzh.html" --zzh "$build/bin/zzh" --browser "$browser"
    done
    ;;
  windows)
    build_windows
    ;;
  windows-test)
    build_windows
    start_wine
    # A test is run again once when it fails: Wine very rarely fails to start a process under load,
    # which is no fault of the test; one that fails twice fails the run.
    (cd "$win_build" && ctest --output-on-failure --repeat until-pass:2 -j"$(nproc)")
    "$top/tests/windows/compare_cli.sh" "$build/bin/zzh" "$win_build/bin/zzh.exe"
    # The window under Wine and Xvfb, driven by its UI test, and a picture of it.
    "$top/tests/windows/gui_test.sh" "$win_build/bin" "$build/bin/zzh" "$win_build/zzh-gui-windows.png"
    # The installer in a fresh prefix of its own (build-win/wine-install), with a display for the window.
    xvfb-run -a -s "-screen 0 1024x768x24" "$top/tests/windows/installer_test.sh" "$win_build" "$build/bin/zzh"
    ;;
  *)
    echo "usage: tools/dev.sh start|test|build|package|web|web-test|windows|windows-test" >&2
    exit 2
    ;;
esac
