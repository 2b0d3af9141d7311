#!/usr/bin/env bash
# /healthz while sign-ins fill the places for requests at work (not part of `make test`; run on
# demand on a release build):
#   LANXI_BUILD_DIR=build-release server/bench/healthz/run.sh
# A server with two database connections (so two places) on SQLite; SIGN_INS (40) clients sign
# in over and over (captcha, its code through the test hooks, the password's hash), so about 40
# sign-ins are in flight, most waiting for a place; meanwhile one kept-alive client asks
# /healthz every 10 ms for SECONDS_PER_RUN (10) seconds. Prints /healthz's median, 99th
# percentile and longest answer time and the sign-ins per second. /healthz is answered on its
# event loop without a place, so its time is the delay slow requests cause another connection.
# IO_THREADS (the server's default unless set) gives the event loops: with 1, every sign-in shares
# the probe's loop. PROBE=after asks /healthz instead 1 ms after a single sign-in began, once per
# round of after_sign_in.py (PROBES, 100, with 50 ms between them, the server idle in between):
# how long a slow request that has just begun holds up another connection. With BASE_BUILD (another build folder), ROUNDS (3) rounds each run that build
# and then this one (A B A B …), and the medians of both are printed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
server=$build/bin/lanxi-order-server
base_server=""
[ -n "${BASE_BUILD:-}" ] && base_server=$(in_root "$BASE_BUILD")/bin/lanxi-order-server
password=Bench-Pass-2026
needs "healthz" "$server" ${base_server:+"$base_server"} curl python3
bench_work healthz

# run_one NAME PROGRAM: one run against a fresh database; appends its figures to the results.
run_one() {
  port=$(free_port)
  rm -rf "$work/data"
  env LANXI_SEED_PASSWORD=$password LANXI_CAPTCHAS_PER_ADDRESS_PER_MINUTE=1000000 \
    ${IO_THREADS:+LANXI_IO_THREADS=$IO_THREADS} \
    "$2" --data-dir "$work/data" --listen "127.0.0.1:$port" --test-hooks --db-connections 2 \
    >"$work/server.out" 2>"$work/server.err" &
  server_pid=$!
  answers "http://127.0.0.1:$port/healthz" || { echo "healthz: $1 did not start" >&2; exit 1; }
  if [ "${PROBE:-under}" = after ]; then
    python3 "$here/after_sign_in.py" --port "$port" --password "$password" \
      --rounds "${PROBES:-100}" --name "$1" --results "$work/results"
  else
    python3 "$here/healthz_under_sign_ins.py" --port "$port" --password "$password" \
      --sign-ins "${SIGN_INS:-40}" --seconds "${SECONDS_PER_RUN:-10}" --name "$1" \
      --results "$work/results"
  fi
  stop_server
}

if [ -z "$base_server" ]; then
  run_one server "$server"
  exit 0
fi
for _ in $(seq 1 "${ROUNDS:-3}"); do
  run_one base "$base_server"
  run_one server "$server"
done
python3 - "$work/results" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
for column, label in ((1, "median"), (2, "p99"), (3, "longest")):
    base = [float(r[column]) for r in rows if r[0] == "base"]
    new = [float(r[column]) for r in rows if r[0] == "server"]
    print(f"/healthz {label}, ms, median of the rounds: base {statistics.median(base):.2f} "
          f"({min(base):.2f}–{max(base):.2f}), this build {statistics.median(new):.2f} "
          f"({min(new):.2f}–{max(new):.2f})")
PY
