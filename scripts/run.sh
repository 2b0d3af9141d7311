#!/usr/bin/env bash
# Starts the order server (SQLite under the user's data folder, seeded on first start) on the
# loopback address the web build talks to, then the desktop window; closing the window stops
# the server.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/bin"

# --demo: a first start seeds the demonstration stores, accounts and orders too.
"$bin/lanxi-order-server" --listen 127.0.0.1:8900 --demo &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
  if (exec 3<>/dev/tcp/127.0.0.1/8900) 2>/dev/null; then break; fi
  kill -0 "$server" 2>/dev/null || { echo "run: the order server did not start" >&2; exit 1; }
  sleep 0.1
done

"$bin/lanxi-orders"
