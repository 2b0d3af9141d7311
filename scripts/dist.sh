#!/usr/bin/env bash
# `make dist API_BASE_URL=https://orders.example.org`: the Debian packages of both programs, a
# release build whose desktop client talks to that server address. Writes dist/*.deb and checks
# them (scripts/check-packages.sh).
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
echo "packages for $url:"
ls -l "$out"/*.deb
