#!/usr/bin/env bash
# /healthz while sign-ins fill the places for requests at work (not part of `make test`; run on
# demand on a release build):
#   LANXI_BUILD_DIR=build-release server/bench/healthz/run.sh
# A server with two database connections (so two places) on SQLite; SIGN_INS (40) clients sign
# in over and over (captcha, its code through the test hooks, the password's hash), so about 40
# sign-ins are in flight, most waiting for a place; meanwhile one kept-alive client asks
# /healthz every 10 ms for SECONDS_PER_RUN (10) seconds. Prints /healthz's median, 99th
# percentile and longest answer time and the sign-ins per second.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
server=$build/bin/lanxi-order-server
password=Bench-Pass-2026
for tool in "$server" curl python3; do
  command -v "$tool" >/dev/null || { echo "healthz: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d /tmp/lanxi-healthz.XXXXXX)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
port=$(free_port)
LANXI_SEED_PASSWORD=$password LANXI_CAPTCHAS_PER_ADDRESS_PER_MINUTE=1000000 \
  "$server" --data-dir "$work/data" --listen "127.0.0.1:$port" --test-hooks --db-connections 2 \
  >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
answers "http://127.0.0.1:$port/healthz" || { echo "healthz: the server did not start" >&2; exit 1; }
python3 "$here/healthz_under_sign_ins.py" --port "$port" --password "$password" \
  --sign-ins "${SIGN_INS:-40}" --seconds "${SECONDS_PER_RUN:-10}"
