#!/usr/bin/env bash
# Load benchmark of the OK-lens order list on SQLite and PostgreSQL (not part of `make test`).
# Bulk-loads LANXI_BENCH_ROWS orders (1,000,000 by default) into a fresh database, starts the
# server, then drives each list scenario of scenarios.py with wrk (LANXI_BENCH_CONNECTIONS
# concurrent clients for LANXI_BENCH_SECONDS each) and prints requests per second, p50 and p99
# latency and each scenario's throughput relative to the first page measured in the same run,
# followed by the query plans of the scenarios' SQL.
# Needs: a built server (LANXI_BUILD_DIR, default build/), wrk, sqlite3, PostgreSQL binaries.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${LANXI_BUILD_DIR:-$root/build}
server="$build/bin/lanxi-order-server"
rows=${LANXI_BENCH_ROWS:-1000000}
seconds=${LANXI_BENCH_SECONDS:-10}
connections=${LANXI_BENCH_CONNECTIONS:-8}
engines=${LANXI_BENCH_ENGINES:-sqlite postgresql}
password=bench-password-1
export LANXI_SEED_PASSWORD=$password

for tool in "$server" wrk sqlite3 python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d /tmp/lanxi-bench.XXXXXX)
chmod 755 "$work"
server_pid=""
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ "$(id -u)" -eq 0 ]; then as_pg() { runuser -u postgres -- "$@"; }; else as_pg() { "$@"; }; fi
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -d "$work/pg" ] && as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# Prints "rps p50_ms p99_ms errors" from wrk's --latency report.
measure() {
  local token=$1 url=$2 report
  report=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency -H "Authorization: Bearer $token" "$url")
  python3 - "$report" <<'PY'
import re, sys
text = sys.argv[1]
def ms(value):
    number, unit = re.match(r"([\d.]+)(us|ms|s)", value).groups()
    return float(number) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]
p50 = ms(re.search(r"^\s+50%\s+(\S+)", text, re.M).group(1))
p99 = ms(re.search(r"^\s+99%\s+(\S+)", text, re.M).group(1))
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
errors = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
print("%.1f %.1f %.1f %s" % (rps, p50, p99, errors.group(1) if errors else "0"))
PY
}

run_engine() {
  local engine=$1 url data="$work/$engine"
  mkdir -p "$data"
  if [ "$engine" = sqlite ]; then
    url="sqlite:$data/bench.db"
  else
    [ -n "$pg_bin" ] || { echo "bench: PostgreSQL binaries are missing" >&2; return 1; }
    mkdir -p "$work/pg" && [ "$(id -u)" -eq 0 ] && chown postgres: "$work/pg"
    local pg_port; pg_port=$(free_port)
    as_pg "$pg_bin/initdb" -D "$work/pg/data" -U lanxi --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
    as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w \
      -o "-k $work/pg -c listen_addresses=127.0.0.1 -p $pg_port -c fsync=off -c shared_buffers=256MB" \
      start >/dev/null
    as_pg "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U lanxi lanxi_bench
    url="postgresql://lanxi@127.0.0.1:$pg_port/lanxi_bench"
  fi
  "$server" --database "$url" --data-dir "$data" seed >/dev/null

  local start=$SECONDS
  if [ "$engine" = sqlite ]; then
    sed "s/ROWS/$rows/" "$here/load_sqlite.sql" | sqlite3 "$data/bench.db"
  else
    sed "s/ROWS/$rows/" "$here/load_postgresql.sql" | psql -q "$url" >/dev/null
  fi
  echo "== $engine: loaded $rows orders in $((SECONDS - start)) s"

  local port; port=$(free_port)
  "$server" --database "$url" --data-dir "$data" --listen "127.0.0.1:$port" --test-hooks \
    --threads 8 >"$data/server.log" 2>&1 &
  server_pid=$!
  local base="http://127.0.0.1:$port"
  for _ in $(seq 100); do curl -s "$base/api/v1/pub/captcha/get" >/dev/null && break; sleep 0.2; done
  declare -A tokens
  while read -r account token; do tokens[$account]=$token; done \
    < <(python3 "$here/scenarios.py" tokens "$base" "$password")

  printf '%-24s %8s %10s %10s %10s %8s %9s\n' scenario total req/s p50_ms p99_ms errors vs_first
  local baseline=""
  while read -r index account path; do
    local total result rps
    total=$(python3 "$here/scenarios.py" check "$base" "${tokens[$account]}" "$path")
    result=$(measure "${tokens[$account]}" "$base$path")
    rps=${result%% *}
    [ -z "$baseline" ] && baseline=$rps
    read -r rps p50 p99 errors <<<"$result"
    printf '%-24s %8s %10s %10s %10s %8s %9s\n' \
      "$(python3 "$here/scenarios.py" name "$index" | cut -c1-24)" "$total" "$rps" "$p50" \
      "$p99" "$errors" "$(python3 -c "print('%.2f' % ($rps / $baseline))")"
  done < <(python3 "$here/scenarios.py" requests)

  kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
  server_pid=""

  echo "-- query plans ($engine)"
  local store1
  if [ "$engine" = sqlite ]; then
    store1=$(sqlite3 "$data/bench.db" "SELECT id FROM sys_dept WHERE dept_name = '杭州西湖加盟店'")
    python3 "$here/scenarios.py" sql | sed "s/STORE1_DEPT/$store1/; s/^SELECT/EXPLAIN QUERY PLAN SELECT/; s/^@@ /.print == /" \
      | sqlite3 "$data/bench.db"
  else
    store1=$(psql -At "$url" -c "SELECT id FROM sys_dept WHERE dept_name = '杭州西湖加盟店'")
    python3 "$here/scenarios.py" sql | sed "s/STORE1_DEPT/$store1/; s/^SELECT/EXPLAIN SELECT/; s/^@@ /\\\\echo == /" \
      | psql -q "$url"
    as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null
    rm -rf "$work/pg"
  fi
}

echo "order list benchmark: $rows orders, $connections clients, ${seconds}s per scenario, $(nproc) cores"
for engine in $engines; do run_engine "$engine"; done
