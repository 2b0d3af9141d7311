# Shell helpers the benchmarks share; sourced, not run. They use the caller's `port`,
# `password` and `server_pid` (and `scheme`, http unless set).

# The repository, a folder named relative to it, and the build the benchmark runs
# (LANXI_BUILD_DIR, default build/).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
in_root() { case $1 in /*) echo "$1" ;; *) echo "$root/$1" ;; esac; }
build=$(in_root "${LANXI_BUILD_DIR:-build}")

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

json_field() {  # json_field 'data.token' < body
  python3 -c 'import json,sys
v=json.load(sys.stdin)
for k in sys.argv[1].split("."): v=v[k]
print(v)' "$1"
}

# Signs in as USER (admin unless given) with a captcha read through the test hooks; prints the
# token.
sign_in() {
  local user=${1:-admin} base=${scheme:-http}://127.0.0.1:$port/api/v1 key code
  key=$(curl -kfs "$base/pub/captcha/get" | json_field data.key)
  code=$(curl -kfs "$base/test/captcha?key=$key" | json_field data.code)
  curl -kfs -H 'Content-Type: application/json' -X POST "$base/system/login" \
    -d "{\"username\":\"$user\",\"password\":\"$password\",\"verifyCode\":\"$code\",\"verifyKey\":\"$key\"}" |
    json_field data.token
}

# Whether URL answers (certificates unchecked) within about 20 s, asked every 0.2 s.
answers() {
  for _ in $(seq 1 100); do
    curl -kfs "$1" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  return 1
}

stop_server() {
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}

# CPU time (clock ticks) the server has used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$server_pid/stat"; }

# needs NAME TOOL…: ends the benchmark NAME, saying which, when a TOOL is not there.
needs() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing" >&2; exit 1; }
  done
}

# bench_work NAME: makes `work`, a fresh folder for the benchmark NAME, removed at exit once the
# server still running (server_pid) is stopped. A benchmark with more to end at exit names a
# function in `also_at_exit`, run after the server's stop.
bench_work() {
  work=$(mktemp -d "/tmp/lanxi-$1.XXXXXX")
  server_pid=""
  trap bench_cleanup EXIT
}

bench_cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
  if [ -n "${also_at_exit:-}" ]; then "$also_at_exit" || true; fi
  rm -rf "$work"
}
