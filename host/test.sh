#!/usr/bin/env bash
# Tests of the desktop host, run from the repository root after the build (`make build`):
#   1. the GoogleTest suites (ctest label "host");
#   2. the smoke scenarios under a virtual X display, on a throwaway profile (the ca scenario
#      in a mount namespace, with a throwaway authority added to copies of the system's
#      certificate folders by update-ca-certificates);
#   3. the resolver's fuzz target, built with clang and libFuzzer in its own build folder and
#      run for a bounded time.
# BUILD_DIR selects the CMake build folder (default: build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build}
fuzz_build="$build/host-fuzz"
work=$(mktemp -d)
server_pid=
tls_pid=
bus_pid=
notifier_pid=
other_pid=
reader_pid=
cleanup() {
  for pid in $server_pid $tls_pid $notifier_pid $other_pid $reader_pid $bus_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The sign-in scenario's order server: the address the web build has baked in, a fresh
# database with the demonstration accounts, the seeded accounts' password from the environment,
# and the captcha test hook.
server_port=8900
export LANXI_SEED_PASSWORD=Lanxi-host-Smoke-2026
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$server_port") 2>/dev/null; }
start_server() {
  # Another test run on this machine may hold the port for a while.
  for _ in $(seq 300); do port_busy || break; sleep 1; done
  if port_busy; then
    echo "port $server_port stays busy" >&2
    exit 1
  fi
  mkdir -p "$work/server"
  "$build/bin/lanxi-order-server" --listen "127.0.0.1:$server_port" --data-dir "$work/server" \
    --database "sqlite:$work/server/db.sqlite" --test-hooks --demo >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 600); do
    grep -q 'listening on' "$work/server.log" && return 0
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  cat "$work/server.log" >&2
  exit 1
}

# The TLS scenarios' order server: HTTPS with a certificate signed by a throwaway authority, as
# a hospital group's internal CA signs its server's. No store trusts the authority until the ca
# scenario adds it the way the operator's guide says (update-ca-certificates).
start_tls_server() {
  "$root/scripts/test-certificate.sh" "$work" "lanxi smoke authority"
  mkdir -p "$work/tls-server"
  "$build/bin/lanxi-order-server" --listen 127.0.0.1:8902 --data-dir "$work/tls-server" \
    --database "sqlite:$work/tls-server/db.sqlite" --tls-cert "$work/server.crt" \
    --tls-key "$work/server.key" >"$work/tls-server.log" 2>&1 &
  tls_pid=$!
  for _ in $(seq 600); do
    grep -q 'listening on' "$work/tls-server.log" && return 0
    sleep 0.1
  done
  cat "$work/tls-server.log" >&2
  exit 1
}

# A private session bus for one scenario, in DBUS_SESSION_BUS_ADDRESS until it is stopped.
start_session_bus() {
  local address
  address=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=3 \
    3>"$work/bus.pid" | head -n 1)
  bus_pid=$(cat "$work/bus.pid")
  export DBUS_SESSION_BUS_ADDRESS=$address
}
stop_session_bus() {
  kill "$bus_pid"
  bus_pid=
  unset DBUS_SESSION_BUS_ADDRESS
}

# The notifications scenario's desktop: a private session bus with a recording notification
# service on it, and a page of another origin on loopback.
other_port=8903
start_notification_desktop() {
  start_session_bus
  /usr/bin/python3 host/tests/smoke/notification_service.py "$work/notifications.jsonl" \
    >"$work/notifier.out" 2>&1 &
  notifier_pid=$!
  /usr/bin/python3 -m http.server --bind 127.0.0.1 --directory host/tests/smoke/other-origin \
    "$other_port" >"$work/other.log" 2>&1 &
  other_pid=$!
  export LANXI_OTHER_ORIGIN="http://127.0.0.1:$other_port"
  for _ in $(seq 100); do
    grep -q ready "$work/notifier.out" && grep -q 'Serving HTTP' "$work/other.log" && return 0
    sleep 0.1
  done
  cat "$work/notifier.out" "$work/other.log" >&2
  exit 1
}
stop_notification_desktop() {
  kill "$notifier_pid" "$other_pid"
  wait "$notifier_pid" "$other_pid" 2>/dev/null || true # end by the signal
  notifier_pid= other_pid=
  stop_session_bus
  unset LANXI_OTHER_ORIGIN
  # Exactly the one notification of our page reached the service, under the program's name.
  /usr/bin/python3 - "$work/notifications.jsonl" <<'CHECK' || exit 1
import json, sys
calls = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
seen = [(c["app"], c["summary"], c["body"]) for c in calls]
if seen != [("岚溪订单系统", "新订单待审核：2", "2 张订单等待审核")]:
    sys.exit(f"the notification service recorded {seen}")
print("notification service: 1 call recorded")
CHECK
}

# The accessibility scenario's desktop: a private session bus, from which the program and the
# stand-in screen reader reach the accessibility bus (started on demand by at-spi2-core's
# launcher, which ends with the session bus).
start_accessibility_desktop() {
  start_session_bus
  /usr/bin/python3 host/tests/smoke/accessibility_client.py 50 >"$work/reader.out" 2>&1 &
  reader_pid=$!
}
stop_accessibility_desktop() {
  local status=0
  wait "$reader_pid" || status=$?
  reader_pid=
  stop_session_bus
  cat "$work/reader.out"
  [ "$status" -eq 0 ] || exit 1
}

step() { printf -- '-- host: %s\n' "$*"; }

step "unit tests"
ctest --test-dir "$build" -L host --output-on-failure

step "smoke scenarios under Xvfb"
# The policy, drafts, print and keyboard scenarios sign in too, against the server the sign-in
# scenario started.
for scenario in window:app cookies:fixture notifications:fixture accessibility:app signin:app policy:app drafts:app print:app keyboard:app tls:app; do
  name=${scenario%%:*}
  store=${scenario##*:}
  echo "scenario $name (store: $store)"
  if [ "$name" = signin ]; then start_server; fi
  if [ "$name" = tls ]; then start_tls_server; fi
  if [ "$name" = notifications ]; then start_notification_desktop; fi
  if [ "$name" = accessibility ]; then start_accessibility_desktop; fi
  # -a picks a free display number; the X server and its auth file go away with xvfb-run.
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    "$build/bin/lanxi-host-driver" --store "$store" --profile "$work/profile-$name" \
    --root "$root" --out "$build" "host/tests/smoke/$name.scenario" 2>"$work/$name.log" || {
    grep -v 'a11y bus' "$work/$name.log" >&2 || true
    if [ "$name" = accessibility ]; then cat "$work/reader.out" >&2; fi
    if [ -n "$server_pid" ]; then tail -n 40 "$work/server.log" >&2; fi
    exit 1
  }
  if [ "$name" = notifications ]; then stop_notification_desktop; fi
  if [ "$name" = accessibility ]; then stop_accessibility_desktop; fi
done

echo "scenario ca (the authority added with update-ca-certificates)"
# In a mount namespace of its own, over copies of the system's certificate folders: the test
# adds the authority as the guide says without touching this machine's store.
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
mkdir -p "$work/ssl-certs" "$work/local-ca"
cp -a /etc/ssl/certs/. "$work/ssl-certs/"
as_root unshare --mount bash -c '
  set -e
  work=$1; shift
  mount --bind "$work/ssl-certs" /etc/ssl/certs
  mount --bind "$work/local-ca" /usr/local/share/ca-certificates
  cp "$work/ca.crt" /usr/local/share/ca-certificates/lanxi-group-ca.crt
  update-ca-certificates >"$work/update-ca.log" 2>&1
  exec "$@"' ca "$work" xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  "$build/bin/lanxi-host-driver" --store app --profile "$work/profile-ca" --root "$root" \
  --out "$build" host/tests/smoke/ca.scenario 2>"$work/ca.log" || {
  cat "$work/update-ca.log" >&2 || true
  cat "$work/ca.log" >&2
  exit 1
}

kill "$server_pid"
wait "$server_pid" || true # ends by the signal
server_pid=
echo "screenshots: $build/host-smoke.png $build/host-smoke-signed-in.png"

step "fuzzing the resolver"
cmake -S host/fuzz -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$fuzz_build" -- -j2 >/dev/null
# A copy of the seed corpus, so the run's findings don't land in the repository.
cp -r host/fuzz/corpus "$work/corpus"
"$fuzz_build/resolver_fuzz" -max_total_time=20 -timeout=10 -print_final_stats=1 \
  "$work/corpus" 2>"$work/fuzz.log" || {
  tail -n 40 "$work/fuzz.log" >&2
  exit 1
}
grep -E '^stat::number_of_executed_units' "$work/fuzz.log"
step "all passed"
