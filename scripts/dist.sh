#!/usr/bin/env bash
# `make dist API_BASE_URL=https://orders.example.org`: the release artefacts of both programs
# for one server address, each checked:
#   dist/lanxi-orders_<version>_amd64.deb, dist/lanxi-order-server_<version>_amd64.deb
#     (scripts/check-packages.sh), from the Release build in build-dist/;
#   dist/lanxi-orders-setup-<version>.exe, the Windows installer (NSIS) of the client
#     cross-built with mingw-w64 (host/windows/cross-build.sh): its PE file checked, its file
#     list checked, the program run under Wine as the Windows tests run it, and the address it
#     carries checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
url=${API_BASE_URL:-}
if [ -z "$url" ]; then
  echo "make dist needs the order server's address: make dist API_BASE_URL=https://orders.example.org" >&2
  exit 2
fi
# The web build refuses an address that is not HTTPS unless it is loopback.
(cd "$root/web" && VITE_API_BASE_URL=$url npm run --silent build)
build="$root/build-dist"
"$root/scripts/release-build.sh" "$build"
out="$root/dist"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out/cpack" >/dev/null)
mv "$out"/cpack/*.deb "$out"/
rm -rf "$out/cpack"
"$root/scripts/check-packages.sh" "$out"

echo "-- dist: the Windows installer"
"$root/host/windows/cross-build.sh" "$build"
exe="$build/windows/build/bin/lanxi-orders.exe"
python3 "$root/host/windows/check_pe.py" "$exe"
# The address the client talks to is in the web build's scripts, which the program carries
# under their content-hashed names: each file holding the address must be packed in it, and no
# file may hold the loopback address of the development build.
mapfile -t carriers < <(cd "$root/web/dist" && grep -rlF -- "$url" .)
[ "${#carriers[@]}" -gt 0 ] || { echo "dist: the web build does not hold $url" >&2; exit 1; }
for file in "${carriers[@]}"; do
  grep -qaF -- "/${file#./}" "$exe" || { echo "dist: lanxi-orders.exe lacks ${file#./}" >&2; exit 1; }
done
if grep -rqF '127.0.0.1:8900' "$root/web/dist"; then
  echo "dist: the web build still holds the development address" >&2
  exit 1
fi
echo "lanxi-orders.exe carries $url (${carriers[*]#./})"
"$root/host/windows/under-wine.sh" "$build"
"$root/host/windows/installer/build.sh" "$exe" "$out"

echo "artefacts for $url:"
ls -l "$out"/*.deb "$out"/*.exe
