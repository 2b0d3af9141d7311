#!/usr/bin/env bash
# Load benchmark of the order lists (all three kinds), one order's history and the two log
# lists, on SQLite and PostgreSQL (not part of `make test`). Bulk-loads LANXI_BENCH_ROWS orders
# of each kind (1,000,000 by default; about three history events each) and LANXI_BENCH_LOG_ROWS
# rows of each log (1,000,000), starts the
# server, then for each scenario of scenarios.py:
#   - drives it with wrk (LANXI_BENCH_CONNECTIONS concurrent clients, default 16, for
#     LANXI_BENCH_SECONDS each, 30 s time-out so slow answers are counted, not dropped):
#     requests per second, p50 and p99;
#   - measures the mean time of one request with one client (wrk -c1, LANXI_BENCH_ONE_RUNS runs
#     of 3 s, default 3: the median and the range of the runs) and the mean time of the same SQL
#     run directly against the database on one connection (direct.py), and prints both and the
#     ratio of the median to it;
#   - during that one-client run, measures the CPU time the server used per request (on
#     PostgreSQL with that of the database cluster's processes, which run the statements), and
#     prints it and its ratio to the direct time: the request's cost without the time it spent
#     in transit on the loopback and waiting in the benchmark's client;
# then prints the query plans of every scenario's SQL.
# LANXI_BENCH_ONLY=TEXT measures only the scenarios whose name contains TEXT (e.g. "history").
# After the scenarios, the reviewer's import of a shipping list of 5,000 lines (the shipped
# orders of the load, as stored): the check, the one call that records them, one line alone.
# LANXI_BENCH_DATA=DIR keeps the loaded databases there and reuses them on the next run (the
# server applies any newer migrations at start); without it they live in a temporary folder.
# Needs: a built server (LANXI_BUILD_DIR, default build/), wrk, sqlite3, python3, PostgreSQL
# binaries (with pgbench).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
server="$build/bin/lanxi-order-server"
rows=${LANXI_BENCH_ROWS:-1000000}
log_rows=${LANXI_BENCH_LOG_ROWS:-1000000}
seconds=${LANXI_BENCH_SECONDS:-10}
connections=${LANXI_BENCH_CONNECTIONS:-16}
one_runs=${LANXI_BENCH_ONE_RUNS:-3}
engines=${LANXI_BENCH_ENGINES:-sqlite postgresql}
password=bench-password-1
export LANXI_SEED_PASSWORD=$password

for tool in "$server" wrk sqlite3 python3 pgbench; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing" >&2; exit 1; }
done

if [ -n "${LANXI_BENCH_DATA:-}" ]; then
  work=$LANXI_BENCH_DATA
  mkdir -p "$work"
  keep=1
else
  work=$(mktemp -d /tmp/lanxi-bench.XXXXXX)
  keep=0
fi
chmod 755 "$work"
server_pid=""
pg_pid=""
pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ "$(id -u)" -eq 0 ]; then as_pg() { runuser -u postgres -- "$@"; }; else as_pg() { "$@"; }; fi
cleanup() {
  local status=$?
  # Each step may find nothing to do (no server running, the cluster already stopped).
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true; fi
  if [ -d "$work/pg/data" ]; then as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null 2>&1 || true; fi
  [ "$keep" = 1 ] || rm -rf "$work"
  return "$status"
}
trap cleanup EXIT

# CPU time (clock ticks) used so far by the server and, on PostgreSQL, by the cluster's
# processes (the postmaster and its children: the server's connections among them).
cpu_ticks() {
  local pids=$server_pid total=0 p ticks
  [ -z "$pg_pid" ] || pids="$pids $pg_pid $(pgrep -P "$pg_pid" | tr '\n' ' ' || true)"
  for p in $pids; do
    # A process may end between listing and reading; it then adds nothing.
    ticks=$(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null) || ticks=0
    total=$((total + ${ticks:-0}))
  done
  echo "$total"
}


# Prints the median of its numbers and their range ("lowest–highest").
spread() {
  python3 -c 'import statistics, sys
v = sorted(float(x) for x in sys.argv[1:])
print("%.3f %.3f–%.3f" % (statistics.median(v), v[0], v[-1]))' "$@"
}

# Prints "rps p50_ms p99_ms mean_ms errors requests" from wrk's --latency report.
measure() {
  local token=$1 url=$2 clients=$3 duration=$4 report
  report=$(wrk -t"$((clients < 2 ? 1 : 2))" -c"$clients" -d"${duration}s" --timeout 30s --latency \
    -H "Authorization: Bearer $token" "$url")
  python3 - "$report" <<'PY'
import re, sys
text = sys.argv[1]
def ms(value):
    number, unit = re.match(r"([\d.]+)(us|ms|s)", value).groups()
    return float(number) * {"us": 0.001, "ms": 1.0, "s": 1000.0}[unit]
p50 = ms(re.search(r"^\s+50%\s+(\S+)", text, re.M).group(1))
p99 = ms(re.search(r"^\s+99%\s+(\S+)", text, re.M).group(1))
mean = ms(re.search(r"^\s+Latency\s+(\S+)", text, re.M).group(1))
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
requests = int(re.search(r"(\d+) requests in", text).group(1))
errors = 0
for pattern in (r"Non-2xx or 3xx responses: (\d+)", r"timeout (\d+)"):
    found = re.search(pattern, text)
    errors += int(found.group(1)) if found else 0
print("%.1f %.2f %.2f %.3f %d %d" % (rps, p50, p99, mean, errors, requests))
PY
}

run_engine() {
  local engine=$1 url data="$work/$engine"
  mkdir -p "$data"
  if [ "$engine" = sqlite ]; then
    url="sqlite:$data/bench.db"
  else
    [ -n "$pg_bin" ] || { echo "bench: PostgreSQL binaries are missing" >&2; return 1; }
    mkdir -p "$work/pg"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$work/pg"
    local pg_port; pg_port=$(free_port)
    [ -d "$work/pg/data" ] ||
      as_pg "$pg_bin/initdb" -D "$work/pg/data" -U lanxi --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
    as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/server.log" -w \
      -o "-k $work/pg -c listen_addresses=127.0.0.1 -p $pg_port -c fsync=off -c shared_buffers=256MB" \
      start >/dev/null
    pg_pid=$(head -1 "$work/pg/data/postmaster.pid")
    as_pg "$pg_bin/psql" -h 127.0.0.1 -p "$pg_port" -U lanxi -Atc \
      "SELECT 1 FROM pg_database WHERE datname = 'lanxi_bench'" postgres | grep -q 1 ||
      as_pg "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U lanxi lanxi_bench
    url="postgresql://lanxi@127.0.0.1:$pg_port/lanxi_bench"
  fi
  # Migrations and seed (only what is missing).
  "$server" --database "$url" --data-dir "$data" --demo seed >/dev/null

  local marker="$data/loaded-$rows-$log_rows"
  if [ ! -e "$marker" ]; then
    local start=$SECONDS
    local script="$here/load_$engine.sql"
    if [ "$engine" = sqlite ]; then
      sed "s/@ROWS@/$rows/g; s/@LOGROWS@/$log_rows/g" "$script" | sqlite3 "$data/bench.db"
    else
      sed "s/@ROWS@/$rows/g; s/@LOGROWS@/$log_rows/g" "$script" | psql -q -1 -v ON_ERROR_STOP=1 "$url" >/dev/null
      psql -q "$url" -c 'VACUUM ANALYZE' >/dev/null
    fi
    touch "$marker"
    echo "== $engine: loaded $rows orders of each kind and $log_rows rows of each log in $((SECONDS - start)) s"
  fi

  local port; port=$(free_port)
  "$server" --database "$url" --data-dir "$data" --listen "127.0.0.1:$port" --test-hooks \
    >"$data/server.log" 2>&1 &
  server_pid=$!
  local base="http://127.0.0.1:$port"
  for _ in $(seq 300); do curl -s "$base/api/v1/pub/captcha/get" >/dev/null && break; sleep 0.2; done
  declare -A tokens
  while read -r account token; do tokens[$account]=$token; done \
    < <(python3 "$here/scenarios.py" tokens "$base" "$password")
  local store1 target
  if [ "$engine" = sqlite ]; then
    target="$data/bench.db"
    store1=$(sqlite3 "$target" "SELECT id FROM sys_dept WHERE dept_name = '杭州西湖加盟店'")
  else
    target=$url
    store1=$(psql -At "$url" -c "SELECT id FROM sys_dept WHERE dept_name = '杭州西湖加盟店'")
  fi

  local type; type=$(grep -m1 '^CMAKE_BUILD_TYPE' "$build/CMakeCache.txt" | cut -d= -f2)
  echo "== $engine, build type ${type:-none (unoptimised)}, $(date -u +%F), $rows orders per kind, $log_rows rows per log," \
    "$connections clients, ${seconds}s per scenario, $(nproc) cores"
  local tick; tick=$(getconf CLK_TCK)
  printf '%-34s %9s %9s %8s %8s %6s %9s %13s %9s %6s %8s %13s %6s\n' scenario total req/s \
    p50_ms p99_ms errors one_ms one_spread direct_ms ratio cpu_ms cpu_spread ratio
  while read -r index account path; do
    local name total result one one_spread direct ratio before after requests cpu cpu_spread cpu_ratio
    name=$(python3 "$here/scenarios.py" name "$index")
    [[ $name == *"${LANXI_BENCH_ONLY:-}"* ]] || continue
    path=$(cd "$here" && python3 direct.py path "$target" "$store1" "$index")
    total=$(python3 "$here/scenarios.py" check "$base" "${tokens[$account]}" "$path")
    # A second unmeasured first: the figures are of a server in use, not of its first requests
    # (each request thread opens its database connection and prepares its statements once).
    measure "${tokens[$account]}" "$base$path" "$connections" 1 >/dev/null
    result=$(measure "${tokens[$account]}" "$base$path" "$connections" "$seconds")
    read -r rps p50 p99 _ errors _ <<<"$result"
    # The one-client run is repeated: a stall shows as a spread between runs, not as a mean.
    local ones="" cpus=""
    for _ in $(seq "$one_runs"); do
      before=$(cpu_ticks)
      read -r _ _ _ one _ requests <<<"$(measure "${tokens[$account]}" "$base$path" 1 3)"
      after=$(cpu_ticks)
      ones="$ones $one"
      cpus="$cpus $(python3 -c "print('%.3f' % (($after - $before) * 1000 / $tick / $requests))")"
    done
    direct=$(cd "$here" && python3 direct.py time "$target" "$store1" "$index")
    # The median of the runs, and their lowest and highest.
    read -r one one_spread <<<"$(spread $ones)"
    read -r cpu cpu_spread <<<"$(spread $cpus)"
    ratio=- cpu_ratio=-
    if [ "$direct" != - ]; then
      ratio=$(python3 -c "print('%.2f' % ($one / $direct))")
      cpu_ratio=$(python3 -c "print('%.2f' % ($cpu / $direct))")
    fi
    printf '%-34s %9s %9s %8s %8s %6s %9s %13s %9s %6s %8s %13s %6s\n' \
      "${name:0:34}" "$total" "$rps" "$p50" "$p99" \
      "$errors" "$one" "$one_spread" "$direct" "$ratio" "$cpu" "$cpu_spread" "$cpu_ratio"
  done < <(python3 "$here/scenarios.py" list)

  if [[ "shipping list" == *"${LANXI_BENCH_ONLY:-}"* ]]; then
    python3 "$here/scenarios.py" shipping "$base" "${tokens[reviewer]}"
  fi

  kill "$server_pid" && wait "$server_pid" 2>/dev/null || true
  server_pid=""

  echo "-- query plans ($engine)"
  (cd "$here" && python3 direct.py plans "$target" "$store1")
  if [ "$engine" = postgresql ]; then
    as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m fast stop >/dev/null
    pg_pid=""
  fi
}

echo "order and log list benchmark: $rows orders per kind, $connections clients, ${seconds}s per scenario"
for engine in $engines; do run_engine "$engine"; done
