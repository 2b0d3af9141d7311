#!/usr/bin/env bash
# What the order lists' change feed costs the server when every client asks on schedule (not part
# of `make test`; run on demand on a release build, in its own network namespace):
#   unshare -n bash -c 'ip link set lo up; LANXI_BUILD_DIR=build server/bench/changes/run.sh'
# CLIENTS kept-alive connections (1,000) ask `order/changes` every INTERVAL seconds (10) as the
# reviewer of a fresh SQLite database with the demonstration orders; the server's standard error
# (its request lines) goes to a file, as the journal takes it under systemd. After the first
# interval (every client connected) the server's CPU time is read from /proc/<pid>/stat over
# MEASURE seconds (60). Printed: the requests answered and refused, the answer times' p50 and
# p99, and the server's CPU use over the measured window in per cent of one core.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
bin=$build/bin/lanxi-order-server
clients=${CLIENTS:-1000}
interval=${INTERVAL:-10}
measure=${MEASURE:-60}
password=Bench-Pass-2026
for tool in "$bin" curl python3; do
  command -v "$tool" >/dev/null || { echo "changes bench: $tool is missing" >&2; exit 1; }
done
# The clients' loopback addresses (127.0.1.x) must be reachable: lo carries 127.0.0.0/8.
ulimit -n 8192

work=$(mktemp -d /tmp/lanxi-changes.XXXXXX)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(free_port)
LANXI_SEED_PASSWORD=$password "$bin" --data-dir "$work/data" --listen "127.0.0.1:$port" \
  --test-hooks --demo >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
base=http://127.0.0.1:$port/api/v1
answers "$base/pub/captcha/get" || { echo "changes: server did not start" >&2; exit 1; }
token=$(sign_in reviewer)

python3 "$here/poll.py" --port "$port" --token "$token" --clients "$clients" \
  --interval "$interval" --seconds "$((interval + measure + interval))" >"$work/poll.json" &
poll_pid=$!
sleep "$interval"
before=$(cpu_ticks)
sleep "$measure"
after=$(cpu_ticks)
wait "$poll_pid"
python3 - "$before" "$after" "$(getconf CLK_TCK)" "$measure" "$work/poll.json" <<'PY'
import json, sys
before, after, hz, seconds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
poll = json.load(open(sys.argv[5]))
cpu = (after - before) / hz / seconds * 100
print(f"answered {poll['answered']}, refused {poll['failures']}, p50 {poll['p50_ms']} ms, "
      f"p99 {poll['p99_ms']} ms, server CPU {cpu:.2f} % of one core over {seconds:.0f} s")
PY
