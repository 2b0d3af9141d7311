#!/usr/bin/env bash
# The small signed-in call (a dictionary read) on two builds of the server in the same run, to
# see what a change costs per request (not part of `make test`; run on demand on release builds):
#   BASE_BUILD=/path/to/old-build LANXI_BUILD_DIR=build-release server/bench/small_call/run.sh
# Each build serves a fresh SQLite database in turn, ROUNDS times (alternating, so that the
# machine's load meets both alike), driven by wrk with CONNECTIONS clients on THREADS threads for
# SECONDS_PER_RUN seconds; the server's standard error (its request lines) goes to a file, as
# the journal takes it under systemd. Printed per run: requests per second, p50 and p99, and the
# server's CPU time per request (from /proc/<pid>/stat around the run); last, the new build's
# figures over the base's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
new_bin=$build/bin/lanxi-order-server
base_bin=$(in_root "${BASE_BUILD:?BASE_BUILD names the build to compare with}")/bin/lanxi-order-server
rounds=${ROUNDS:-3}
seconds=${SECONDS_PER_RUN:-10}
connections=${CONNECTIONS:-16}
threads=${THREADS:-2}
password=Bench-Pass-2026
needs "small call" "$new_bin" "$base_bin" wrk curl python3

bench_work small-call

start_server() { # start_server PROGRAM NAME
  port=$(free_port)
  rm -rf "$work/$2"
  LANXI_SEED_PASSWORD=$password "$1" --data-dir "$work/$2" --listen "127.0.0.1:$port" \
    --test-hooks --demo >"$work/$2.out" 2>"$work/$2.err" &
  server_pid=$!
  answers "http://127.0.0.1:$port/api/v1/pub/captcha/get" && return 0
  echo "small call: $2 did not start" >&2
  cat "$work/$2.err" >&2
  exit 1
}

# run_one PROGRAM NAME: one measured run; appends "NAME req/s p50_ms p99_ms cpu_ms" to results.
run_one() {
  start_server "$1" "$2"
  local token ticks_before ticks_after
  token=$(sign_in)
  url="http://127.0.0.1:$port/api/v1/system/dict/data/getDictData?dictType=sys_user_sex&defaultValue="
  # One unmeasured second first, so that the figures are of a server in use.
  LANXI_BENCH_TOKEN=$token wrk -t1 -c1 -d1s -s "$here/../bearer.lua" "$url" >/dev/null
  ticks_before=$(cpu_ticks)
  LANXI_BENCH_TOKEN=$token wrk -t"$threads" -c"$connections" -d"${seconds}s" --timeout 30s \
    --latency -s "$here/../bearer.lua" "$url" >"$work/wrk.txt"
  ticks_after=$(cpu_ticks)
  stop_server
  python3 - "$2" "$ticks_before" "$ticks_after" "$(getconf CLK_TCK)" "$work/wrk.txt" \
    >>"$work/results" <<'PY'
import re, sys
name, before, after, hz = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
text = open(sys.argv[5]).read()
def ms(label):
    m = re.search(r"^\s*" + label + r"\s+([\d.]+)(us|ms|s)\s*$", text, re.M)
    value, unit = float(m.group(1)), m.group(2)
    return value / 1000 if unit == "us" else value * 1000 if unit == "s" else value
total = int(re.search(r"(\d+) requests in", text).group(1))
rate = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
errors = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
if errors:
    sys.exit(f"small call: {name}: {errors.group(1)} answers were not 200")
cpu_ms = (after - before) / hz * 1000 / total
print(f"{name} {rate:.1f} {ms('50%'):.3f} {ms('99%'):.3f} {cpu_ms:.4f}")
PY
  tail -n 1 "$work/results"
}

echo "name req/s p50_ms p99_ms cpu_ms_per_request"
for round in $(seq 1 "$rounds"); do
  run_one "$base_bin" base
  run_one "$new_bin" new
done
python3 - "$work/results" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
def median(name, column):
    return statistics.median(float(r[column]) for r in rows if r[0] == name)
for column, label in ((1, "requests per second"), (2, "p50"), (3, "p99"), (4, "CPU per request")):
    base, new = median("base", column), median("new", column)
    print(f"median {label}: base {base:g}, new {new:g}, new/base {new / base:.3f}")
PY
