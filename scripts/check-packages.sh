#!/usr/bin/env bash
# Checks the two Debian packages in a folder: names and version, declared dependencies, the
# files each must hold with their modes, the server's maintainer scripts and conffile, the
# systemd units (systemd-analyze verify against the unpacked package), that the packaged
# server program runs, and lintian (no error, no warning).
set -euo pipefail
dir=${1:?usage: check-packages.sh FOLDER}
version=$(sed -n 's/^project(lanxi_orders VERSION \([0-9.]*\).*/\1/p' \
  "$(dirname "$0")/../CMakeLists.txt")
client="$dir/lanxi-orders_${version}_amd64.deb"
server="$dir/lanxi-order-server_${version}_amd64.deb"
failures=0
fail() {
  echo "check-packages: $*" >&2
  failures=$((failures + 1))
}
for deb in "$client" "$server"; do [ -f "$deb" ] || fail "missing $(basename "$deb")"; done
[ "$failures" -eq 0 ] || exit 1
count=$(find "$dir" -maxdepth 1 -name '*.deb' | wc -l)
[ "$count" -eq 2 ] || fail "expected two packages, found $count"

# has DEB PATTERN: the package lists a file matching PATTERN (mode, owner and path as
# `dpkg-deb --contents` prints them, joined by one blank).
has() {
  dpkg-deb --contents "$1" | awk '{print $1, $2, $6}' | grep -Eq -- "$2" ||
    fail "$(basename "$1") lacks $2"
}
depends_on() {
  dpkg-deb -f "$1" Depends | grep -q -- "$2" || fail "$(basename "$1") does not depend on $2"
}

has "$client" '^-rwxr-xr-x root/root \./usr/bin/lanxi-orders$'
has "$client" ' \./usr/share/applications/com\.lanxi\.orders\.desktop$'
has "$client" ' \./usr/share/icons/hicolor/256x256/apps/com\.lanxi\.orders\.png$'
has "$client" ' \./usr/share/icons/hicolor/scalable/apps/com\.lanxi\.orders\.svg$'
depends_on "$client" libwebkit2gtk-4.1
depends_on "$client" libbrotli
depends_on "$client" bubblewrap

has "$server" '^-rwxr-xr-x root/root \./usr/bin/lanxi-order-server$'
has "$server" '^-rw-r--r-- root/root \./usr/lib/systemd/system/lanxi-order-server\.service$'
has "$server" '^-rw-r----- root/root \./etc/lanxi-order-server/config\.json$'
has "$server" ' \./usr/share/doc/lanxi-order-server/README\.md$'
has "$server" '^-rw-r--r-- root/root \./usr/lib/systemd/system/lanxi-order-server-backup\.service$'
has "$server" '^-rw-r--r-- root/root \./usr/lib/systemd/system/lanxi-order-server-backup\.timer$'
has "$server" '^-rwxr-xr-x root/root \./usr/lib/lanxi-order-server/backup$'
has "$server" ' \./usr/share/doc/lanxi-order-server/prometheus\.yml$'
has "$server" ' \./usr/share/doc/lanxi-order-server/lanxi-alerts\.yml$'
depends_on "$server" libsqlite3
depends_on "$server" libpq5
depends_on "$server" libsystemd0
depends_on "$server" adduser
depends_on "$server" tzdata

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb --control "$server" "$work/control"
for script in postinst prerm postrm; do
  [ -x "$work/control/$script" ] || fail "server package lacks an executable $script"
done
grep -qx /etc/lanxi-order-server/config.json "$work/control/conffiles" ||
  fail "config.json is not a conffile"
grep -q 'adduser --system' "$work/control/postinst" || fail "postinst makes no system user"

dpkg-deb -x "$server" "$work/root"
unit="$work/root/usr/lib/systemd/system/lanxi-order-server.service"
for line in User=lanxi-order-server NoNewPrivileges=yes PrivateTmp=yes ProtectSystem=strict \
  StateDirectory=lanxi-order-server Type=notify WatchdogSec=30; do
  grep -qx "$line" "$unit" || fail "the unit lacks $line"
done
grep -qx OnCalendar=daily "$work/root/usr/lib/systemd/system/lanxi-order-server-backup.timer" ||
  fail "the backup timer does not run daily"
# Verified as installed, with the programs where the unpacked package holds them; any complaint
# (even one systemd only warns about) fails the check.
for name in lanxi-order-server.service lanxi-order-server-backup.service \
  lanxi-order-server-backup.timer; do
  sed -e "s|^ExecStart=/usr/|ExecStart=$work/root/usr/|" \
    "$work/root/usr/lib/systemd/system/$name" >"$work/$name"
done
verify=$(systemd-analyze verify "$work/lanxi-order-server.service" \
  "$work/lanxi-order-server-backup.service" "$work/lanxi-order-server-backup.timer" 2>&1) || true
[ -z "$verify" ] || fail "units: $verify"
routes=$("$work/root/usr/bin/lanxi-order-server" routes) || fail "the packaged server does not run"
grep -q '^POST /api/v1/system/login' <<<"$routes" || fail "the packaged server lists no sign-in"

# lintian: no error and no warning; the overrides the server package ships say why.
lint=$(lintian --fail-on none --tag-display-limit 0 "$client" "$server" 2>&1 |
  grep -v 'running with root privileges is not recommended' || true)
if grep -q '^[EW]: ' <<<"$lint"; then fail "lintian: $lint"; fi

[ "$failures" -eq 0 ] || exit 1
echo "check-packages: $(basename "$client") and $(basename "$server") are complete"
