#!/usr/bin/env bash
# What the order lists' change feed costs the server while orders change (not part of `make
# test`; run on demand on a release build, in its own network namespace):
#   unshare -n bash -c 'ip link set lo up; LANXI_BUILD_DIR=build server/bench/changes/run.sh'
# A fresh SQLite database with the demonstration orders and STORES (50) more franchise stores
# (stores.sql). CLIENTS kept-alive connections (1,000) ask `order/changes` every INTERVAL seconds
# (10), each with the version of its last answer: nine in ten as one of the stores (spread evenly
# over them), the others as the reviewer. Meanwhile orders.py changes orders at RATE (10) per
# second over those stores (adds, edits, rejections by the reviewer, resubmissions), so the
# answers name kinds and notices. The server's standard error (its request lines) goes to a file,
# as the journal takes it under systemd. After the first interval (every client connected) the
# server's CPU time is read from /proc/<pid>/stat over MEASURE seconds (60). Printed: the
# requests answered and refused, the answer times' p50 and p99, the changes made, and the
# server's CPU use over the measured window in per cent of one core (polls and changes together).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
bin=$build/bin/lanxi-order-server
clients=${CLIENTS:-1000}
interval=${INTERVAL:-10}
measure=${MEASURE:-60}
stores=${STORES:-50}
rate=${RATE:-10}
password=Bench-Pass-2026
needs "changes bench" "$bin" curl python3 sqlite3
# The clients' loopback addresses (127.0.1.x) must be reachable: lo carries 127.0.0.0/8.
ulimit -n 8192

bench_work changes

port=$(free_port)
# Every store signs in from this one address: more captchas than a client address may fetch.
LANXI_CAPTCHAS_PER_ADDRESS_PER_MINUTE=1000 LANXI_SEED_PASSWORD=$password "$bin" --data-dir "$work/data" --listen "127.0.0.1:$port" \
  --test-hooks --demo >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
base=http://127.0.0.1:$port/api/v1
answers "$base/pub/captcha/get" || { echo "changes: server did not start" >&2; exit 1; }
sed "s/:stores/$stores/" "$here/stores.sql" | sqlite3 "$work/data/lanxi-order-server.db"
reviewer=$(sign_in reviewer)
for i in $(seq 1 "$stores"); do sign_in "bench$i"; done >"$work/stores.tokens"
# Nine pollers in ten ask as a store, the tenth as the reviewer.
for i in $(seq 1 "$clients"); do
  if [ $((i % 10)) -eq 0 ]; then echo "$reviewer"; else sed -n "$(((i % stores) + 1))p" "$work/stores.tokens"; fi
done >"$work/pollers.tokens"

seconds=$((interval + measure + interval))
python3 "$here/poll.py" --port "$port" --tokens "$work/pollers.tokens" --clients "$clients" \
  --interval "$interval" --seconds "$seconds" >"$work/poll.json" &
poll_pid=$!
python3 "$here/orders.py" steady --port "$port" --tokens "$work/stores.tokens" \
  --reviewer "$reviewer" --rate "$rate" --seconds "$seconds" >"$work/orders.json" &
orders_pid=$!
sleep "$interval"
before=$(cpu_ticks)
sleep "$measure"
after=$(cpu_ticks)
wait "$poll_pid" "$orders_pid"
python3 - "$before" "$after" "$(getconf CLK_TCK)" "$measure" "$work/poll.json" "$work/orders.json" <<'PY'
import json, sys
before, after, hz, seconds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
poll = json.load(open(sys.argv[5]))
orders = json.load(open(sys.argv[6]))
cpu = (after - before) / hz / seconds * 100
print(f"answered {poll['answered']}, refused {poll['failures']}, with kinds {poll['with_kinds']}, "
      f"p50 {poll['p50_ms']} ms, p99 {poll['p99_ms']} ms; order changes {orders['changes']} "
      f"(refused {orders['refused']}, failed {orders['failed']}); "
      f"server CPU {cpu:.2f} % of one core over {seconds:.0f} s")
PY
