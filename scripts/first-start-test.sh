#!/usr/bin/env bash
# The server package installed and started as the operator's guide (server/README.md, "Install
# and configure the server" and "First start") says, in a throwaway Debian 12 root made with
# debootstrap (kept as a tarball in CACHE_DIR between runs) and entered with chroot:
#   first-start-test.sh SERVER.deb CACHE_DIR
# Checks the state folder the package makes, runs the guide's first-start commands line by
# line, starts the service as its unit does, signs in with the password the seed printed,
# finds no demonstration data and the sign-in time in the packaged zone, gets a new password
# with reset-password, and runs the daily backup's service (its copies kept, upload/ and the
# order attachments included).
# There is no systemd inside a chroot: a unit's start is replaced by its ExecStart run with the
# unit's user, group, working folder, environment and umask (unit_run). Run as root; the first
# run needs the Debian mirror for debootstrap, the rest runs in network and mount namespaces of
# its own (the server listens on a fixed loopback port there).
set -euo pipefail
deb=$(realpath "${1:?usage: first-start-test.sh SERVER.deb CACHE_DIR}")
cache=${2:?usage: first-start-test.sh SERVER.deb CACHE_DIR}
mkdir -p "$cache"
cache=$(realpath "$cache")
work=$(mktemp -d)
root="$work/root"
pid=
cleanup() {
  # $pid is the subshell of the background unit_run; the service is its child.
  if [ -n "$pid" ]; then
    pkill -P "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  fi
  umount "$root/proc" "$root/dev" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "first start: $*" >&2
  exit 1
}

if [ -z "${LANXI_FIRST_START_ROOT:-}" ]; then
  # The root holds what the package depends on, so that dpkg -i needs no registry.
  mapfile -t depends < <(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -e 's/|.*//' \
    -e 's/(.*)//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)
  wanted=$(printf '%s,' "${depends[@]}" sudo curl python3)
  wanted=${wanted%,}
  tarball="$cache/bookworm-$(echo "$wanted" | sha256sum | cut -c1-12).tar.gz"
  if [ ! -f "$tarball" ]; then
    # The Debian mirror this machine's own package sources name.
    mirror=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
      sed -n -e 's/^URIs: *//p' -e 's/^deb  *\([^ ]*\) .*/\1/p' | grep -v security | head -n 1 || true)
    [ -n "$mirror" ] || fail "no Debian mirror in this machine's package sources"
    echo "-- first start: debootstrap bookworm from this machine's Debian mirror (once; kept in $tarball)"
    debootstrap --variant=minbase --include="$wanted" --make-tarball="$tarball.new" bookworm \
      "$work/tarball" "$mirror" >"$work/debootstrap.log" 2>&1 || {
      tail -n 20 "$work/debootstrap.log" >&2
      fail "debootstrap failed; its first run needs the Debian mirror (not a network namespace)"
    }
    rm -f "$cache"/bookworm-*.tar.gz
    mv "$tarball.new" "$tarball"
  fi
  rm -rf "$work"
  exec unshare --net --mount env LANXI_FIRST_START_ROOT="$tarball" "$0" "$@"
fi
ip link set lo up
tarball=$LANXI_FIRST_START_ROOT
debootstrap --variant=minbase --unpack-tarball="$tarball" bookworm "$root" >"$work/debootstrap.log" 2>&1 || {
  tail -n 20 "$work/debootstrap.log" >&2
  exit 1
}
mount --bind /dev "$root/dev"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" "$@"; }

echo "-- first start: dpkg -i in the throwaway root"
cp "$deb" "$root/tmp/"
in_root dpkg -i "/tmp/$(basename "$deb")" >"$work/dpkg.log" 2>&1 || {
  cat "$work/dpkg.log" >&2
  exit 1
}
state=$(in_root stat -c '%U:%G %a' /var/lib/lanxi-order-server) || fail "no state folder"
[ "$state" = "lanxi-order-server:lanxi-order-server 750" ] || fail "state folder is $state"
[ "$(in_root stat -c '%U:%G %a' /etc/lanxi-order-server/config.json)" = "root:lanxi-order-server 640" ] ||
  fail "config.json has the wrong owner or mode"

echo "-- first start: the guide's configuration (certificate, listen address)"
port=8943
"$(dirname "$0")/test-certificate.sh" "$work" "first start authority"
tls="$root/etc/lanxi-order-server/tls"
mkdir -p "$tls"
cp "$work/server.crt" "$work/server.key" "$tls/"
for file in server.crt server.key; do
  in_root chgrp lanxi-order-server "/etc/lanxi-order-server/tls/$file"
  in_root chmod 0640 "/etc/lanxi-order-server/tls/$file"
done
config="$root/etc/lanxi-order-server/config.json"
python3 - "$config" "$port" <<'PY'
import json, sys
path, port = sys.argv[1:3]
with open(path) as f:
    config = json.load(f)
assert config["tls_cert"] == "/etc/lanxi-order-server/tls/server.crt", config
config["listen"] = f"127.0.0.1:{port}"
with open(path, "w") as f:
    json.dump(config, f, indent=2)
PY

echo "-- first start: the guide's commands"
# The guide's lines, as written there.
guide=$(dirname "$0")/../server/README.md
seed_line=$(grep -m1 '^sudo -u lanxi-order-server lanxi-order-server --config /etc/lanxi-order-server/config.json seed$' "$guide") ||
  fail "the guide has no seed line"
# shellcheck disable=SC2086 # the guide's line, split into its words
in_root $seed_line >"$work/seed.out" 2>&1 || {
  cat "$work/seed.out" >&2
  fail "the guide's seed failed"
}
admin_password=$(sed -n 's/^seed: account admin password //p' "$work/seed.out")
[ -n "$admin_password" ] || fail "the seed printed no password for admin: $(cat "$work/seed.out")"
accounts=$(grep -c '^seed: account ' "$work/seed.out")
[ "$accounts" -eq 1 ] || fail "the seed made $accounts accounts: $(cat "$work/seed.out")"
grep -q '^sudo systemctl start lanxi-order-server$' "$guide" || fail "the guide starts no service"

# unit_run UNIT [NAME=VALUE]...: what systemd runs for UNIT: its ExecStart as its user and group,
# in its working folder, with its environment (and the variables given, as a drop-in would add
# them) and its umask.
unit_run() {
  local unit="$root/usr/lib/systemd/system/$1"
  shift
  unit_value() { sed -n "s/^$1=//p" "$unit"; }
  local exec_start user group
  exec_start=$(unit_value ExecStart)
  user=$(unit_value User)
  group=$(unit_value Group)
  [ -n "$exec_start" ] && [ -n "$user" ] && [ -n "$group" ] ||
    fail "$(basename "$unit") lacks ExecStart, User or Group"
  local environment=()
  mapfile -t environment < <(unit_value Environment)
  chroot --userspec="$user:$group" "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    "${environment[@]}" "$@" sh -c "cd $(unit_value WorkingDirectory | grep . || echo /) &&
      umask $(unit_value UMask | grep . || echo 0022) && exec $exec_start"
}
# `systemctl start`.
unit_run lanxi-order-server.service >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 300); do
  grep -qs 'listening on' "$work/server.log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q 'listening on' "$work/server.log" || {
  cat "$work/server.log" >&2
  fail "the service did not start"
}

base="https://localhost:$port/api/v1"
db="$root/var/lib/lanxi-order-server/lanxi-order-server.db"
json_field() { # json_field PATH: the value at PATH (dotted) of the JSON on standard input
  python3 -c 'import json,sys
v=json.load(sys.stdin)
for k in sys.argv[1].split("."): v=v[k]
print(v)' "$1"
}
# sign_in USER PASSWORD: the token, or nothing. The captcha's answer is read from the database,
# as a person reads it from the picture.
sign_in() {
  local key code
  key=$(curl -fsS --cacert "$work/ca.crt" "$base/pub/captcha/get" | json_field data.key)
  code=$(python3 -c 'import sqlite3,sys
print(sqlite3.connect(sys.argv[1]).execute("SELECT code FROM sys_captcha WHERE captcha_key = ?", (sys.argv[2],)).fetchone()[0])' "$db" "$key")
  curl -sS --cacert "$work/ca.crt" -H 'Content-Type: application/json' -X POST \
    "$base/system/login" -d "{\"username\":\"$1\",\"password\":\"$2\",\"verifyCode\":\"$code\",\"verifyKey\":\"$key\"}" |
    python3 -c 'import json,sys; print((json.load(sys.stdin).get("data") or {}).get("token") or "")'
}
token=$(sign_in admin "$admin_password")
[ -n "$token" ] || fail "admin cannot sign in with the printed password"
for kind in okglass custom tiantong; do
  total=$(curl -fsS --cacert "$work/ca.crt" -H "Authorization: Bearer $token" \
    "$base/order/$kind/list?pageNum=1&pageSize=10" | json_field data.total)
  [ "$total" = 0 ] || fail "$kind lists $total orders on a production first start"
done
# The packaged time_zone (Asia/Shanghai, eight hours ahead of UTC all year): the sign-in log's
# time is Shanghai's, whatever the host's zone.
python3 - "$db" <<'PY' || fail "the sign-in log is not in the packaged time zone"
import datetime, sqlite3, sys
login = sqlite3.connect(sys.argv[1]).execute(
    "SELECT login_time FROM sys_login_log ORDER BY id DESC").fetchone()[0]
shanghai = datetime.datetime.utcnow() + datetime.timedelta(hours=8)
written = datetime.datetime.strptime(login, "%Y-%m-%d %H:%M:%S")
assert abs((shanghai - written).total_seconds()) < 300, (login, shanghai)
PY
depts=$(python3 -c 'import sqlite3,sys
print(",".join(r[0] for r in sqlite3.connect(sys.argv[1]).execute("SELECT dept_name FROM sys_dept ORDER BY id")))' "$db")
[ "$depts" = "总部" ] || fail "departments after the first start: $depts"

echo "-- first start: reset-password prints a new password, the old one stops working"
in_root sudo -u lanxi-order-server lanxi-order-server --config /etc/lanxi-order-server/config.json \
  reset-password admin >"$work/reset.out" 2>&1 || {
  cat "$work/reset.out" >&2
  fail "reset-password failed"
}
new_password=$(sed -n 's/^account admin password //p' "$work/reset.out")
[ -n "$new_password" ] && [ "$new_password" != "$admin_password" ] ||
  fail "reset-password printed no new password: $(cat "$work/reset.out")"
[ -z "$(sign_in admin "$admin_password")" ] || fail "the old password still signs in"
[ -n "$(sign_in admin "$new_password")" ] || fail "the new password does not sign in"
echo "-- first start: the daily backup timer's service, keeping two copies, upload/ and attachments included"
in_root install -d -o lanxi-order-server -g lanxi-order-server /var/lib/lanxi-order-server/upload/avatar
printf 'avatar' >"$root/var/lib/lanxi-order-server/upload/avatar/a.png"
map=attachments/5e/5e0f2a61c4d94b7e8a13f6d2c0b9e471
in_root install -d -o lanxi-order-server -g lanxi-order-server "/var/lib/lanxi-order-server/${map%/*}"
printf 'map' >"$root/var/lib/lanxi-order-server/$map"
for _ in 1 2 3; do
  unit_run lanxi-order-server-backup.service LANXI_BACKUP_KEEP=2 >>"$work/backup.log" 2>&1 || {
    cat "$work/backup.log" >&2
    fail "the backup failed"
  }
done
backups="$root/var/lib/lanxi-order-server/backups"
mapfile -t copies < <(find "$backups" -mindepth 1 -maxdepth 1 | sort)
[ "${#copies[@]}" -eq 2 ] || fail "backups/ holds ${#copies[@]} entries, not the 2 kept: ${copies[*]}"
newest=${copies[1]}
[ "$(cat "$newest/upload/avatar/a.png")" = avatar ] || fail "the backup lacks upload/"
[ "$(cat "$newest/lanxi-order-server.db.$map")" = map ] || fail "the backup lacks the attachments"
python3 - "$newest/lanxi-order-server.db" <<'PY' || fail "the backup's database has no admin"
import sqlite3, sys
assert sqlite3.connect(sys.argv[1]).execute(
    "SELECT COUNT(*) FROM sys_user WHERE user_name = 'admin'").fetchone()[0] == 1
PY
if unit_run lanxi-order-server-backup.service LANXI_BACKUP_KEEP=0 >"$work/refused.log" 2>&1; then
  fail "a backup keeping no copy ran"
fi
grep -q LANXI_BACKUP_KEEP "$work/refused.log" || fail "a bad LANXI_BACKUP_KEEP is not named"
echo "-- first start: passed"
