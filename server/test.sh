#!/usr/bin/env bash
# Runs the server tests on SQLite and on a throwaway PostgreSQL cluster started here and removed
# at the end, then searches the servers' standard error of both runs (their request lines and
# messages) for every secret the tests used, runs two instances on that PostgreSQL behind Debian's
# HAProxy (test/balancer/), checks the Prometheus scrape job and alert rules
# of the operator's guide with promtool, then the fuzz targets (the request path, and a whole
# connection), built with clang and libFuzzer in their own build folder and each run for a
# bounded time. Build first
# (scripts/build.sh, or set LANXI_BUILD_DIR to another build directory).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${LANXI_BUILD_DIR:-$root/build}
tests="$build/bin/lanxi-order-server-tests"
[ -x "$tests" ] || { echo "server/test.sh: $tests is missing; build first" >&2; exit 1; }

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$pg_bin" ] || { echo "server/test.sh: PostgreSQL server binaries are missing" >&2; exit 1; }

# PostgreSQL refuses to run as root: run the cluster as the postgres user then.
if [ "$(id -u)" -eq 0 ]; then
  as_pg() { runuser -u postgres -- "$@"; }
else
  as_pg() { "$@"; }
fi

cluster=$(mktemp -d /tmp/lanxi-pg.XXXXXX)
chmod 755 "$cluster"
[ "$(id -u)" -eq 0 ] && chown postgres: "$cluster"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
cleanup() {
  as_pg "$pg_bin/pg_ctl" -D "$cluster/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$cluster"
}
trap cleanup EXIT

as_pg "$pg_bin/initdb" -D "$cluster/data" -U lanxi --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
# `pg.sh stop|start`: the readiness test stops the cluster under a running server and starts it.
as_postgres=
[ "$(id -u)" -eq 0 ] && as_postgres="runuser -u postgres --"
cat >"$cluster/pg.sh" <<SCRIPT
#!/usr/bin/env bash
case \$1 in
  stop) exec $as_postgres "$pg_bin/pg_ctl" -D "$cluster/data" -m fast -w stop >/dev/null ;;
  start) exec $as_postgres "$pg_bin/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w \\
    -o "-k $cluster -c listen_addresses=127.0.0.1 -p $port -c fsync=off -c max_connections=200" \\
    start >/dev/null ;;
esac
SCRIPT
chmod 755 "$cluster/pg.sh"
"$cluster/pg.sh" start
as_pg "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U lanxi lanxi_test

# The servers' standard error goes to one log per engine; the test program notes the secrets it
# sent or received in LANXI_TEST_SECRETS.
export LANXI_TEST_SECRETS="$cluster/secrets"
run_tests() { # run_tests ENGINE [VARIABLE=VALUE…]
  local log="$cluster/server-$1.log"
  if ! env LANXI_TEST_ENGINE="$1" "${@:2}" "$tests" --gtest_brief=1 2>"$log"; then
    echo "server/test.sh: the last lines of the servers' standard error ($1):" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
}
echo "server tests on SQLite"
run_tests sqlite
echo "server tests on PostgreSQL (port $port)"
run_tests postgresql LANXI_TEST_PG_URL="postgresql://lanxi@127.0.0.1:$port/lanxi_test" \
  LANXI_TEST_PG_CONTROL="$cluster/pg.sh"

echo "two instances on one PostgreSQL behind HAProxy"
for mode in proxy xff; do
  as_pg "$pg_bin/createdb" -h 127.0.0.1 -p "$port" -U lanxi "lanxi_balancer_$mode"
done
"$root/server/test/balancer/run.sh" "$build/bin/lanxi-order-server" \
  "postgresql://lanxi@127.0.0.1:$port/lanxi_balancer_"

echo "searching the servers' logs for the tests' secrets"
/usr/bin/python3 "$root/server/test/secrets_scan.py" --self-test
/usr/bin/python3 "$root/server/test/secrets_scan.py" "$LANXI_TEST_SECRETS" "$cluster"/server-*.log

echo "the operator's guide's Prometheus scrape job and alert rules"
promtool check config --syntax-only "$root/server/deploy/prometheus/prometheus.yml" >/dev/null
promtool check rules "$root/server/deploy/prometheus/lanxi-alerts.yml" >/dev/null
promtool test rules "$root/server/test/ops/alerts_test.yml"

echo "fuzzing the request path and a whole connection"
fuzz_build="$build/server-fuzz"
cmake -S "$root/server/fuzz" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$fuzz_build" -- -j2 >/dev/null
# fuzz TARGET CORPUS SECONDS [OPTION…]: runs on a copy of the seed corpus, so the run's findings
# don't land in the repository.
fuzz() {
  cp -r "$root/server/fuzz/$2" "$cluster/$2"
  "$fuzz_build/$1" -max_total_time="$3" -timeout=10 -print_final_stats=1 "${@:4}" \
    "$cluster/$2" 2>"$cluster/$1.log" || {
    tail -n 40 "$cluster/$1.log" >&2
    exit 1
  }
  echo "$1: $(grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$cluster/$1.log" | tr '\n' ' ')"
}
# Each within 256 MiB of memory, AddressSanitizer's quarantine kept small so that the limit
# measures what the program holds; a whole connection with inputs up to 256 KiB.
ASAN_OPTIONS=quarantine_size_mb=16 fuzz request_fuzz corpus 20 -rss_limit_mb=256
ASAN_OPTIONS=quarantine_size_mb=16 fuzz connection_fuzz connection_corpus 30 -rss_limit_mb=256 \
  -max_len=262144
