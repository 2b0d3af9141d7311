#!/usr/bin/env bash
# Connection floods against the order server (not part of `make test`; run on demand on a
# release build):
#   LANXI_BUILD_DIR=build-release server/bench/flood/run.sh
# Over HTTP: 10,000 idle kept-alive connections, 1,000 slow-head and 1,000 slow-body connections
# held at once (flood.py replaces each slow one the server ends); over HTTPS: 1,000 idle and 200
# slow-head. Meanwhile wrk drives the small signed-in call (a dictionary read) from new clients
# and prints its latency, then first_answer.py times a new connection's first answer (connect,
# request, answer: FIRST_ANSWERS of them, one after another), which wrk's kept-alive clients
# do not show; flood.py then prints how long the server let each slow connection
# live and what it answered. Last, with no flood, the small call's throughput with 16 clients
# and the server's CPU time per request (from /proc/<pid>/stat around the run).
# Settings (environment): SECONDS_PER_RUN (10), IDLE (10000), SLOW_HEAD (1000), SLOW_BODY (1000),
# TLS_IDLE (1000), TLS_SLOW_HEAD (200).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib.sh
. "$here/../lib.sh"
server_bin=$build/bin/lanxi-order-server
seconds=${SECONDS_PER_RUN:-10}
password=Bench-Pass-2026
needs "flood" "$server_bin" wrk curl openssl python3
ulimit -n "$(ulimit -Hn)"

bench_work flood
flood_pid=""
stop_flood() {
  [ -n "$flood_pid" ] && kill "$flood_pid" 2>/dev/null || true
}
also_at_exit=stop_flood

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$work/key.pem" \
  -out "$work/cert.pem" -days 2 -subj /CN=localhost >/dev/null 2>&1

start_server() {  # start_server [extra flags…]
  port=$(free_port)
  LANXI_SEED_PASSWORD=$password "$server_bin" --data-dir "$work/data" \
    --listen "127.0.0.1:$port" --test-hooks --demo "$@" >"$work/server.log" 2>&1 &
  server_pid=$!
  scheme=http
  [ $# -gt 0 ] && scheme=https
  answers "$scheme://127.0.0.1:$port/api/v1/pub/captcha/get" && return 0
  echo "flood: server did not start" >&2
  cat "$work/server.log" >&2
  exit 1
}

small_call() {  # small_call <connections> <threads>
  LANXI_BENCH_TOKEN=$token wrk -t"$2" -c"$1" -d"${seconds}s" --timeout 30s --latency \
    -s "$here/../bearer.lua" \
    "$scheme://127.0.0.1:$port/api/v1/system/dict/data/getDictData?dictType=sys_user_sex&defaultValue="
}

flood() {  # flood <name> <idle> <slow-head> <slow-body> [--tls]
  local name=$1
  rm -f "$work/ready"
  python3 "$here/flood.py" --port "$port" --idle "$2" --slow-head "$3" --slow-body "$4" \
    --ready "$work/ready" ${5:-} >"$work/flood.json" &
  flood_pid=$!
  while [ ! -f "$work/ready" ]; do
    kill -0 "$flood_pid" 2>/dev/null || { echo "flood: flood.py ended early" >&2; exit 1; }
    sleep 0.5
  done
  echo "== $name: held; the server has $(ls "/proc/$server_pid/fd" | wc -l) descriptors open," \
    "$(awk '/VmRSS/ {print $2, $3}' "/proc/$server_pid/status") resident"
  # Long enough for every slow connection to meet its deadline at least once.
  sleep 12
  echo "-- the small call from 4 new clients while the flood is held:"
  small_call 4 1 | grep -E 'Latency|50%|99%|Requests/sec|Non-2xx|Socket errors'
  echo "-- a new connection's first answer (connect, request, answer) while the flood is held:"
  python3 "$here/first_answer.py" --port "$port" --token "$token" --count "${FIRST_ANSWERS:-200}" \
    ${5:-}
  echo "-- resident after: $(awk '/VmRSS/ {print $2, $3}' "/proc/$server_pid/status")"
  kill "$flood_pid"
  wait "$flood_pid" 2>/dev/null || true
  flood_pid=""
  echo "-- slow connections, lifetime and answers: $(cat "$work/flood.json")"
}

start_server
token=$(sign_in)
flood "HTTP: ${IDLE:-10000} idle, ${SLOW_HEAD:-1000} slow-head, ${SLOW_BODY:-1000} slow-body" \
  "${IDLE:-10000}" "${SLOW_HEAD:-1000}" "${SLOW_BODY:-1000}"

echo "== the small call with 16 clients, no flood"
before=$(cpu_ticks)
out=$(small_call 16 2)
after=$(cpu_ticks)
echo "$out" | grep -E 'Latency|50%|99%|Requests/sec'
requests=$(echo "$out" | awk '/requests in/ {print $1}')
python3 -c "import os,sys; t=(int(sys.argv[2])-int(sys.argv[1]))/os.sysconf('SC_CLK_TCK'); \
print(f'-- server CPU {t:.2f} s for {sys.argv[3]} requests: {t*1000/int(sys.argv[3]):.4f} ms per request')" \
  "$before" "$after" "$requests"
stop_server

start_server --tls-cert "$work/cert.pem" --tls-key "$work/key.pem"
token=$(sign_in)
flood "HTTPS: ${TLS_IDLE:-1000} idle, ${TLS_SLOW_HEAD:-200} slow-head" \
  "${TLS_IDLE:-1000}" "${TLS_SLOW_HEAD:-200}" 0 --tls
stop_server
