#!/usr/bin/env bash
# The cost of one order write while many are written at once (not part of `make test`; run on
# demand on release builds, in its own network namespace):
#   unshare -n bash -c 'ip link set lo up; LANXI_BUILD_DIR=build-release \
#     BEFORE_BUILD_DIR=/tmp/before/build-release server/bench/changes/writes.sh'
# For each build (BEFORE_BUILD_DIR, when given, then LANXI_BUILD_DIR) and each engine of ENGINES
# ("postgresql sqlite"), a fresh database, then two runs of WRITERS (16) clients, each editing an
# OK-lens order of its own as fast as the server answers for SECONDS (20): all of them accounts
# of one store, then half of one store and half of the other (orders.py flat-out). Printed per
# run: writes per second, p50 and p99 of one write. The ratios that matter are those of one run:
# two stores against one, and one build against the other.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
writers=${WRITERS:-16}
seconds=${SECONDS_EACH:-20}
engines=${ENGINES:-postgresql sqlite}
password=Bench-Pass-2026
needs "writes bench" curl python3
if [ "$(id -u)" -eq 0 ]; then as_pg() { runuser -u postgres -- "$@"; }; else as_pg() { "$@"; }; fi
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)

bench_work writes
chmod 755 "$work"
pg_data=""
stop_database() {
  [ -n "$pg_data" ] && as_pg "$pg_bin/pg_ctl" -D "$pg_data" -m immediate stop >/dev/null 2>&1 || true
}
also_at_exit=stop_database

if [[ " $engines " == *" postgresql "* ]]; then
  [ -n "$pg_bin" ] || { echo "writes bench: PostgreSQL server binaries are missing" >&2; exit 1; }
  pg_data=$work/pg/data
  mkdir -p "$work/pg" && chmod 755 "$work/pg"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$work/pg"
  pg_port=$(free_port)
  as_pg "$pg_bin/initdb" -D "$pg_data" -U lanxi --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  as_pg "$pg_bin/pg_ctl" -D "$pg_data" -l "$work/pg/server.log" -w \
    -o "-k $work/pg -c listen_addresses=127.0.0.1 -p $pg_port -c max_connections=100" start >/dev/null
fi

# run_build LABEL BUILD_DIR ENGINE
run_build() {
  local label=$1 bin=$2/bin/lanxi-order-server engine=$3 database data
  data=$work/$label-$engine
  case $engine in
    sqlite) database=sqlite:$data/lanxi-order-server.db ;;
    postgresql)
      as_pg "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U lanxi "bench_$label"
      database=postgresql://lanxi@127.0.0.1:$pg_port/bench_$label ;;
  esac
  port=$(free_port)
  # The demonstration stores write; builds before --demo existed seeded them unasked.
  local demo=--demo
  grep -qa -- --demo "$bin" || demo=
  # Every writer signs in from this one address: more captchas than a client may fetch.
  LANXI_CAPTCHAS_PER_ADDRESS_PER_MINUTE=1000 LANXI_SEED_PASSWORD=$password "$bin" --data-dir "$data" --database "$database" \
    --listen "127.0.0.1:$port" --test-hooks $demo >"$data.out" 2>"$data.err" &
  server_pid=$!
  answers "http://127.0.0.1:$port/api/v1/pub/captcha/get" || {
    echo "writes bench: the $label server did not start" >&2
    exit 1
  }
  for _ in $(seq 1 "$writers"); do sign_in store1; done >"$work/one.tokens"
  { for _ in $(seq 1 $((writers / 2))); do sign_in store1; done
    for _ in $(seq 1 $((writers - writers / 2))); do sign_in store2; done; } >"$work/two.tokens"
  for stores in one two; do
    printf '%s %s, %s writers of %s store(s): ' "$label" "$engine" "$writers" "$stores"
    python3 "$here/orders.py" flat-out --port "$port" --tokens "$work/$stores.tokens" \
      --seconds "$seconds"
  done
  stop_server
}

for engine in $engines; do
  [ -n "${BEFORE_BUILD_DIR:-}" ] && run_build before "$(in_root "$BEFORE_BUILD_DIR")" "$engine"
  run_build after "$build" "$engine"
done
