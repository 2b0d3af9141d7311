#!/usr/bin/env bash
# Browser tests: the harness (e2e/globalSetup.ts) starts a fresh order server and asset-serve
# from the build, the tests drive Debian's Chromium, and both services are stopped when the
# run ends, however it ends. Extra arguments go to vitest (e.g. one file name).
set -euo pipefail
web=$(cd "$(dirname "$0")/.." && pwd)
root=$(cd "$web/.." && pwd)
export LANXI_BUILD_DIR=${LANXI_BUILD_DIR:-$root/build}
for bin in lanxi-order-server asset-serve; do
  if [ ! -x "$LANXI_BUILD_DIR/bin/$bin" ]; then
    echo "e2e: $LANXI_BUILD_DIR/bin/$bin is missing: build first" >&2
    exit 1
  fi
done

state=$(mktemp -d)
export LANXI_E2E_STATE=$state
cleanup() {
  if [ -f "$state/pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$state/pids"
  fi
  rm -rf "$state"
}
trap cleanup EXIT

cd "$web"
npx vitest run -c vitest.e2e.config.ts "$@"
