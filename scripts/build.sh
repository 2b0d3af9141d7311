#!/usr/bin/env bash
# Builds the web application into web/dist, then host and server with CMake into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The address the desktop client talks to; `make run` and the end-to-end tests start
# the order server there.
export VITE_API_BASE_URL=${VITE_API_BASE_URL:-http://127.0.0.1:8900}
(cd "$root/web" && npm run --silent build)
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build"
