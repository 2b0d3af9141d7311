#!/usr/bin/env bash
# The Release build of what the packages ship (the desktop client with the web build in
# web/dist packed in, the order server), warnings as errors as in every build:
#   release-build.sh BUILD_DIR
# Used by `make dist` and by `make test`, whose deployment test packages this build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: release-build.sh BUILD_DIR}
# Packaging installs only what the packages hold; the tests are not built here.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target lanxi-orders lanxi-order-server
