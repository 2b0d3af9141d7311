#!/usr/bin/env bash
# The deployment as the operator's guide (server/README.md) describes it, from the build in
# build/ (or BUILD_DIR): both Debian packages made and checked, the server package installed
# and first started as the guide says (scripts/first-start-test.sh), then the packaged server run
# with the packaged settings file over HTTPS with a certificate from a throwaway authority,
# backed up while serving (an order attachment with it) and restored into a fresh data folder with
# the guide's commands.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$root/build}" && pwd)
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- deploy: packages"
(cd "$build" && cpack -G DEB -B "$work/cpack" >/dev/null)
mkdir "$work/debs"
mv "$work"/cpack/*.deb "$work/debs/"
"$root/scripts/check-packages.sh" "$work/debs"
"$root/scripts/first-start-test.sh" "$work"/debs/lanxi-order-server_*.deb "$build/first-start"
dpkg-deb -x "$work"/debs/lanxi-order-server_*.deb "$work/pkg"
server="$work/pkg/usr/bin/lanxi-order-server"

echo "-- deploy: HTTPS with the packaged settings file"
"$root/scripts/test-certificate.sh" "$work" "deploy test authority"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
# The packaged file with this machine's paths, as an operator edits it.
python3 - "$work" "$port" "$work/pkg/etc/lanxi-order-server/config.json" >"$work/config.json" <<'PY'
import json, sys
work, port, packaged = sys.argv[1:4]
with open(packaged) as f:
    config = json.load(f)
config.update(listen=f"127.0.0.1:{port}", data_dir=f"{work}/state",
              tls_cert=f"{work}/server.crt", tls_key=f"{work}/server.key")
json.dump(config, sys.stdout)
PY
export LANXI_SEED_PASSWORD=Lanxi-Deploy-2026
"$server" --config "$work/config.json" seed >/dev/null
start() {
  "$server" --config "$work/config.json" "$@" >"$work/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do
    grep -q 'listening on' "$work/server.log" && return 0
    sleep 0.1
  done
  cat "$work/server.log" >&2
  exit 1
}
stop() {
  kill "$pid"
  wait "$pid" || true
  pid=
}
answers() { # answers URL CURL-ARGS…: the envelope code of a captcha request
  curl -sS --max-time 10 "$@" | python3 -c 'import json,sys; print(json.load(sys.stdin)["code"])'
}
start
url="https://localhost:$port/api/v1/pub/captcha/get"
[ "$(answers "$url" --cacert "$work/ca.crt")" = 0 ] || { echo "no answer over TLS" >&2; exit 1; }
if curl -sS --max-time 10 "$url" >/dev/null 2>&1; then
  echo "a client without the authority was served" >&2
  exit 1
fi
if curl -sS --max-time 10 "http://127.0.0.1:$port/api/v1/pub/captcha/get" >/dev/null 2>&1; then
  echo "plain HTTP was served on the TLS port" >&2
  exit 1
fi
[ "$(answers "$url" --cacert "$work/ca.crt")" = 0 ] || { echo "server gone after plain HTTP" >&2; exit 1; }
# The load balancer's checks of the operator's guide; /metrics stays closed without a token.
for check in healthz readyz; do
  curl -fsS --max-time 10 --cacert "$work/ca.crt" "https://localhost:$port/$check" >/dev/null ||
    { echo "/$check does not answer 200" >&2; exit 1; }
done
[ "$(curl -sS -o /dev/null -w '%{http_code}' --cacert "$work/ca.crt" "https://localhost:$port/metrics")" = 404 ] ||
  { echo "/metrics is open without a token" >&2; exit 1; }

# sign_in DB: the administrator's token, the captcha's answer read from the server's database DB.
sign_in() {
  python3 - "$1" "https://localhost:$port/api/v1" "$work/ca.crt" <<'PY'
import json, sqlite3, ssl, sys, urllib.request
db, base, authority = sys.argv[1:4]
context = ssl.create_default_context(cafile=authority)
def call(path, body=None):
    request = urllib.request.Request(base + path, headers={"Content-Type": "application/json"},
                                     data=None if body is None else json.dumps(body).encode())
    return json.load(urllib.request.urlopen(request, context=context, timeout=10))
key = call("/pub/captcha/get")["data"]["key"]
code = sqlite3.connect(db).execute(
    "SELECT code FROM sys_captcha WHERE captcha_key = ?", (key,)).fetchone()[0]
print(call("/system/login", {"username": "admin", "password": "Lanxi-Deploy-2026",
                             "verifyCode": code, "verifyKey": key})["data"]["token"])
PY
}
attachment_url="https://localhost:$port/api/v1/order/okglass/attachment"

echo "-- deploy: backup while serving, with an attachment, restore into a fresh data folder"
printf '%%PDF-1.4\ntrailer << >>\n%%%%EOF\n' >"$work/rx.pdf"
token=$(sign_in "$work/state/lanxi-order-server.db")
attachment=$(curl -fsS --max-time 10 --cacert "$work/ca.crt" -H "Authorization: Bearer $token" \
  -F "file=@$work/rx.pdf;filename=rx.pdf" -F kind=refraction "$attachment_url" |
  python3 -c 'import json,sys; a=json.load(sys.stdin); assert a["code"] == 0, a; print(a["data"]["id"])')
"$server" --config "$work/config.json" backup --to "$work/state/backup.db"
stop
"$server" --data-dir "$work/restored" restore --from "$work/state/backup.db"
python3 - "$work" <<'PY'
import sqlite3, sys
work = sys.argv[1]
def users(path):
    return sorted(r[0] for r in sqlite3.connect(path).execute("SELECT user_name FROM sys_user"))
live = users(f"{work}/state/lanxi-order-server.db")
restored = users(f"{work}/restored/lanxi-order-server.db")
assert live == restored and "admin" in restored, (live, restored)
PY
start --data-dir "$work/restored"
[ "$(answers "$url" --cacert "$work/ca.crt")" = 0 ] || { echo "restored server does not answer" >&2; exit 1; }
token=$(sign_in "$work/restored/lanxi-order-server.db")
curl -fsS --max-time 10 --cacert "$work/ca.crt" -H "Authorization: Bearer $token" \
  -o "$work/restored-rx.pdf" "$attachment_url?id=$attachment"
cmp "$work/rx.pdf" "$work/restored-rx.pdf" || { echo "the restored attachment differs" >&2; exit 1; }
stop
echo "-- deploy: all passed"
