#!/usr/bin/env bash
# Load benchmark of the sign-in-protected administration lists over 100,000 log rows, on SQLite
# and on a throwaway PostgreSQL cluster. Not part of `make test`; run on demand:
#   LANXI_BUILD_DIR=build server/bench/run.sh
# Settings (environment): ROWS (100000), USERS (2000), DURATION (10s), CONNECTIONS (8),
# THREADS (2), ENGINES ("sqlite postgresql").
# Each list is driven by wrk with the bearer token of a signed-in administrator; the dictionary
# read (one small signed-in query) is the baseline each list is compared with.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${LANXI_BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
server_bin=$build/bin/lanxi-order-server
[ -x "$server_bin" ] || { echo "bench: $server_bin is missing; build first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }

rows=${ROWS:-100000}
users=${USERS:-2000}
duration=${DURATION:-10s}
connections=${CONNECTIONS:-8}
threads=${THREADS:-2}
engines=${ENGINES:-sqlite postgresql}
password=Bench-Pass-2026
bench_dir=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$bench_dir/lib.sh"

work=$(mktemp -d /tmp/lanxi-bench.XXXXXX)
chmod 755 "$work"
server_pid=""
pg_data=""
if [ "$(id -u)" -eq 0 ]; then as_pg() { runuser -u postgres -- "$@"; }; else as_pg() { "$@"; }; fi
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)

cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  [ -n "$pg_data" ] && as_pg "$pg_bin/pg_ctl" -D "$pg_data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

start_server() {  # start_server <database-url> <data-dir>
  port=$(free_port)
  LANXI_SEED_PASSWORD=$password "$server_bin" --database "$1" --data-dir "$2" \
    --listen "127.0.0.1:$port" --test-hooks --demo >"$2.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 100); do
    curl -fs "http://127.0.0.1:$port/api/v1/pub/captcha/get" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "bench: server did not start" >&2; cat "$2.log" >&2; exit 1
}

# name | path and query | least expected total (empty: not checked)
operations() {
  cat <<OPS
dictionary read (baseline)|system/dict/data/getDictData?dictType=sys_user_sex&defaultValue=|
operation log, page 1|system/operLog/list?pageNum=1&pageSize=10|$rows
operation log, page 500|system/operLog/list?pageNum=500&pageSize=10|$rows
operation log, module filter|system/operLog/list?pageNum=1&pageSize=10&title=%E5%B2%97%E4%BD%8D|$((rows / 4))
sign-in log, page 1|system/loginLog/list?pageNum=1&pageSize=10&ipaddr=&loginLocation=&userName=&status=|$rows
sign-in log, one month|system/loginLog/list?pageNum=1&pageSize=10&dateRange%5B%5D=2026-03-01&dateRange%5B%5D=2026-03-31|
user list, page 1|system/user/list?pageNum=1&pageSize=10&deptId=&mobile=&status=&keyWords=|$((users + 4))
OPS
}

measure() {  # measure <engine>
  local engine=$1 token baseline=""
  token=$(sign_in)
  printf '\n%s — %s rows per log, %s users, wrk -t%s -c%s -d%s\n' "$engine" "$rows" "$users" \
    "$threads" "$connections" "$duration"
  printf '%-32s %10s %9s %9s %9s\n' operation req/s p50 p99 "vs base"
  while IFS='|' read -r name path expected; do
    local url=http://127.0.0.1:$port/api/v1/$path body out rps p50 p99
    body=$(curl -fs -H "Authorization: Bearer $token" "$url")
    [ "$(echo "$body" | json_field code)" = 0 ] || { echo "bench: $path refused: $body" >&2; exit 1; }
    if [ -n "$expected" ]; then
      # The bench's own sign-in adds rows of its own: at least the loaded ones must match.
      [ "$(echo "$body" | json_field data.total)" -ge "$expected" ] ||
        { echo "bench: $path total is below $expected: ${body:0:300}" >&2; exit 1; }
    fi
    out=$(LANXI_BENCH_TOKEN=$token wrk -t"$threads" -c"$connections" -d"$duration" --timeout 30s --latency \
      -s "$bench_dir/bearer.lua" "$url")
    if echo "$out" | grep -q 'Non-2xx'; then echo "bench: HTTP errors on $path" >&2; exit 1; fi
    rps=$(echo "$out" | awk '/^Requests\/sec/ {print $2}')
    p50=$(echo "$out" | awk '$1 == "50%" {print $2}')
    p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
    [ -n "$baseline" ] || baseline=$rps
    printf '%-32s %10s %9s %9s %8.2fx\n' "$name" "$rps" "$p50" "$p99" \
      "$(python3 -c "print($rps / $baseline)")"
  done < <(operations)
}

load_rows() {  # load_rows <time-expression> → SQL on stdout
  sed -e "s/@ROWS@/$rows/g" -e "s/@USERS@/$users/g" -e "s#@TIME@#$1#g" "$bench_dir/load_rows.sql.in"
}

for engine in $engines; do
  case $engine in
    sqlite)
      db=$work/sqlite/bench.db
      mkdir -p "$work/sqlite"
      start_server "sqlite:$db" "$work/sqlite/data"
      load_rows "strftime('%Y-%m-%d %H:%M:%S', '2026-01-01', '+' || (i * 300) || ' seconds')" |
        sqlite3 "$db"
      measure sqlite
      stop_server
      ;;
    postgresql)
      [ -n "$pg_bin" ] || { echo "bench: PostgreSQL server binaries are missing" >&2; exit 1; }
      pg_data=$work/pg/data
      mkdir -p "$work/pg" && chmod 755 "$work/pg"
      [ "$(id -u)" -eq 0 ] && chown postgres: "$work/pg"
      pg_port=$(free_port)
      as_pg "$pg_bin/initdb" -D "$pg_data" -U lanxi --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
      as_pg "$pg_bin/pg_ctl" -D "$pg_data" -l "$work/pg/server.log" -w \
        -o "-k $work/pg -c listen_addresses=127.0.0.1 -p $pg_port" start >/dev/null
      as_pg "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U lanxi lanxi_bench
      url="postgresql://lanxi@127.0.0.1:$pg_port/lanxi_bench"
      start_server "$url" "$work/pg-server"
      load_rows "to_char(TIMESTAMP '2026-01-01 00:00:00' + i * INTERVAL '300 seconds', 'YYYY-MM-DD HH24:MI:SS')" |
        psql -q -v ON_ERROR_STOP=1 "$url" >/dev/null
      psql -q "$url" -c 'ANALYZE' >/dev/null
      measure postgresql
      stop_server
      ;;
    *) echo "bench: unknown engine $engine" >&2; exit 1 ;;
  esac
done
