#!/usr/bin/env bash
# What a request costs the order server above the least any server pays on this machine (not
# part of `make test`; run on demand on a release build):
#   LANXI_BUILD_DIR=build-release server/bench/floor/run.sh
# Drives, in turn and ROUNDS times, fixed_reply.c (a server that answers every request with the
# same two bytes: the loopback's and the kernel's share of a request) and the order server's
# small signed-in call (a dictionary read) with wrk, with one client and with CONNECTIONS
# clients, SECONDS_PER_RUN seconds each. Prints per run the mean round trip, requests per second
# and the server's CPU time per request, then the medians and the order server's over the floor.
# With BASE_BUILD (another build folder) each round also drives that build's order server, right
# before this one's (A B A B …, so the machine's load meets both alike), and the medians, the
# spread of the rounds and this build's over the base's are printed too. SERVER_CPUS (e.g. 0,1)
# confines every server measured to those processors (taskset), as a small machine would.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
server=$build/bin/lanxi-order-server
base_server=""
[ -n "${BASE_BUILD:-}" ] && base_server=$(in_root "$BASE_BUILD")/bin/lanxi-order-server
rounds=${ROUNDS:-3}
seconds=${SECONDS_PER_RUN:-5}
connections=${CONNECTIONS:-16}
password=Bench-Pass-2026
pin=()
[ -n "${SERVER_CPUS:-}" ] && pin=(taskset -c "$SERVER_CPUS")
needs "floor" "$server" ${base_server:+"$base_server"} ${pin[0]:+"${pin[0]}"} wrk curl cc python3

bench_work floor
cc -O2 -Wall -Wextra -Werror -pthread -o "$work/fixed_reply" "$here/fixed_reply.c"

wait_for() {  # wait_for URL
  answers "$1" || { echo "floor: nothing answers $1" >&2; exit 1; }
}

# measure NAME CLIENTS URL [TOKEN]: one run against server_pid; appends
# "NAME CLIENTS mean_ms req/s cpu_ms" to the results.
measure() {
  local before after
  LANXI_BENCH_TOKEN=${4:-} wrk -t1 -c1 -d1s -s "$here/../bearer.lua" "$3" >/dev/null
  before=$(cpu_ticks)
  LANXI_BENCH_TOKEN=${4:-} wrk -t"$(($2 > 1 ? 2 : 1))" -c"$2" -d"${seconds}s" --latency \
    -s "$here/../bearer.lua" "$3" >"$work/wrk.txt"
  after=$(cpu_ticks)
  python3 - "$1" "$2" "$before" "$after" "$(getconf CLK_TCK)" "$work/wrk.txt" \
    >>"$work/results" <<'PY'
import re, sys
name, clients, before, after, hz, path = sys.argv[1:]
text = open(path).read()
m = re.search(r"Latency\s+([\d.]+)(us|ms|s)", text)
mean = float(m.group(1)) * {"us": 0.001, "ms": 1, "s": 1000}[m.group(2)]
total = int(re.search(r"(\d+) requests in", text).group(1))
rate = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
if re.search(r"Non-2xx or 3xx responses", text):
    sys.exit(f"floor: {name}: answers that were not 200")
cpu = (int(after) - int(before)) / int(hz) * 1000 / total
print(f"{name} {clients} {mean:.4f} {rate:.1f} {cpu:.4f}")
PY
  tail -n 1 "$work/results"
}

# order_server NAME PROGRAM: one round of the small call against a fresh database.
order_server() {
  port=$(free_port)
  rm -rf "$work/data"
  LANXI_SEED_PASSWORD=$password "${pin[@]}" "$2" --data-dir "$work/data" --listen "127.0.0.1:$port" \
    --test-hooks --demo >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  wait_for "http://127.0.0.1:$port/api/v1/pub/captcha/get"
  token=$(sign_in)
  url="http://127.0.0.1:$port/api/v1/system/dict/data/getDictData?dictType=sys_user_sex&defaultValue="
  for clients in 1 "$connections"; do measure "$1" "$clients" "$url" "$token"; done
  stop_server
}

echo "name clients mean_ms req/s cpu_ms_per_request"
for _ in $(seq 1 "$rounds"); do
  port=$(free_port)
  "${pin[@]}" "$work/fixed_reply" "$port" &
  server_pid=$!
  wait_for "http://127.0.0.1:$port/"
  for clients in 1 "$connections"; do measure floor "$clients" "http://127.0.0.1:$port/"; done
  stop_server
  [ -n "$base_server" ] && order_server base "$base_server"
  order_server server "$server"
done
python3 - "$work/results" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def values(name, clients, column):
    return [float(r[column]) for r in rows if r[0] == name and r[1] == clients]
def median(name, clients, column):
    return statistics.median(values(name, clients, column))
based = any(r[0] == "base" for r in rows)
for clients in sorted({r[1] for r in rows}, key=int):
    for column, label in ((2, "mean round trip, ms"), (3, "requests per second"), (4, "CPU per request, ms")):
        floor, server = median("floor", clients, column), median("server", clients, column)
        print(f"{clients} clients, median {label}: floor {floor:g}, order server {server:g}, "
              f"server/floor {server / floor:.2f}")
        if based:
            base = median("base", clients, column)
            spread = lambda name: "{:g}–{:g}".format(min(values(name, clients, column)),
                                                    max(values(name, clients, column)))
            print(f"  base {base:g} ({spread('base')}), this build {server:g} "
                  f"({spread('server')}), this/base {server / base:.3f}")
PY
