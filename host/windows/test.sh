#!/usr/bin/env bash
# Windows checks of the desktop host, run from the repository root after the native build
# (`make build`; its assetpack packs the assets and its web build is what gets packed):
#   0. our WebView2 COM declarations checked slot for slot against the SDK's interface table
#      (check_interfaces.py; LANXI_WEBVIEW2_TABLE names the table's file);
#   1. Brotli's sources (fetch-brotli.sh, once) and the cross build with mingw-w64 in the
#      Release configuration `make dist` ships (cross-build.sh);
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

step "Brotli sources and the cross build (Release, as it ships)"
host/windows/cross-build.sh "$build"

step "PE file of lanxi-orders.exe"
python3 host/windows/check_pe.py "$bin/lanxi-orders.exe"

step "installer"
host/windows/installer/build.sh "$bin/lanxi-orders.exe" "$windows/installer"

step "under Wine"
host/windows/under-wine.sh "$build"
step "all passed"
