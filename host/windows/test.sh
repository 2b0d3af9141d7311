#!/usr/bin/env bash
# Windows checks of the desktop host, run from the repository root after the native build
# (`make build`; its assetpack packs the assets and its web build is what gets packed):
#   0. our WebView2 COM declarations checked slot for slot against the SDK's interface table
#      (check_interfaces.py; LANXI_WEBVIEW2_TABLE names the table's file);
#   1. Brotli's sources (fetch-brotli.sh, once) and the cross build with mingw-w64;
#   2. the PE file of lanxi-orders.exe (check_pe.py);
#   3. under Wine, on a virtual X display: the host's unit tests (the platform-free ones and the
#      WebView2 callbacks), and the program started without a WebView2 runtime - the message
#      box saying what to install appears (closed by a synthetic key press), the same text goes
#      to standard error, and the exit status is non-zero;
#   4. the NSIS installer built and its file list checked.
# BUILD_DIR selects the native build folder (default: build); the Windows build goes to
# <BUILD_DIR>/windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
build=${BUILD_DIR:-build}
windows="$build/windows"
bin="$windows/build/bin"

step() { printf -- '-- windows: %s\n' "$*"; }

step "COM declarations against the WebView2 interface table"
python3 host/windows/check_interfaces.py host/src/platform/webview2_api.hpp \
  "${LANXI_WEBVIEW2_TABLE:-$root/../shared/reference/webview2-interfaces.json}"

step "Brotli sources"
host/windows/fetch-brotli.sh "$windows/brotli"

step "cross build"
cmake -S host/windows -B "$windows/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/host/windows/mingw-w64.cmake" \
  -DLANXI_ASSETPACK="$root/$build/bin/assetpack" -DLANXI_BROTLI_SOURCE="$root/$windows/brotli" \
  >/dev/null
cmake --build "$windows/build" -- -j2 >"$windows/build.log" 2>&1 || {
  grep -E -B2 -A8 'error|FAILED' "$windows/build.log" | head -n 80 >&2
  exit 1
}

step "PE file of lanxi-orders.exe"
python3 host/windows/check_pe.py "$bin/lanxi-orders.exe"

step "installer"
host/windows/installer/build.sh "$bin/lanxi-orders.exe" "$windows/installer"

step "under Wine"
# A prefix of its own, kept between runs: Wine's first start takes a while.
export WINEPREFIX="$root/$windows/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installers
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" host/windows/wine_checks.sh "$bin"
step "all passed"
