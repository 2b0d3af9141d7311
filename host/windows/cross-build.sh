#!/usr/bin/env bash
# The Windows build of the desktop host, cross-compiled with mingw-w64 in the Release
# configuration that ships, packing the web build in web/dist with the native build's assetpack:
#   cross-build.sh NATIVE_BUILD_DIR
# writes NATIVE_BUILD_DIR/windows/build/bin/lanxi-orders.exe (and the test programs), with
# Brotli's sources in NATIVE_BUILD_DIR/windows/brotli. Used by test.sh and by `make dist`.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "${1:?usage: cross-build.sh NATIVE_BUILD_DIR}" && pwd)
windows="$native/windows"
"$root/host/windows/fetch-brotli.sh" "$windows/brotli"
cmake -S "$root/host/windows" -B "$windows/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/host/windows/mingw-w64.cmake" \
  -DLANXI_ASSETPACK="$native/bin/assetpack" -DLANXI_BROTLI_SOURCE="$windows/brotli" >/dev/null
cmake --build "$windows/build" -- -j2 >"$windows/build.log" 2>&1 || {
  grep -E -B2 -A8 'error|FAILED' "$windows/build.log" | head -n 80 >&2
  exit 1
}
