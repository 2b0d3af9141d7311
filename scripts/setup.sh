#!/usr/bin/env bash
# Installs whatever the build and the tests need and is not there yet:
# Debian packages listed in */apt-packages.txt and the web application's npm packages.
# Safe to run again; it does nothing when everything is present.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

mapfile -t wanted < <(cat "$root"/scripts/apt-packages.txt "$root"/*/apt-packages.txt 2>/dev/null |
  sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
# reachable URL: whether URL answers within a few seconds (any HTTP answer counts).
reachable() { curl -sS -o /dev/null --connect-timeout 5 --max-time 10 "$1" 2>/dev/null; }

if [ "${#missing[@]}" -gt 0 ]; then
  # The first archive of this machine's package sources stands for all of them.
  archive=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
    sed -n -e 's/^URIs: *//p' -e 's/^deb  *\(\[[^]]*\] *\)\{0,1\}\([^ ]*\) .*/\2/p' | head -n 1 || true)
  if [ -n "$archive" ] && command -v curl >/dev/null 2>&1 && ! reachable "$archive"; then
    echo "setup: the Debian package archive ($archive) cannot be reached; connect this machine, or install by hand: ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

# The web build (Vite 8) needs Node.js 20.19 or later; Debian 12's own nodejs is 18.
node_version=$(node --version 2>/dev/null || true)
if ! printf '%s\n' "${node_version#v}" | awk -F. '{ exit !($1 > 20 || ($1 == 20 && $2 >= 19)) }' ||
  ! command -v npm >/dev/null 2>&1; then
  echo "setup: the web build (Vite 8) needs Node.js 20.19 or later with npm, found ${node_version:-none}; install it (the Node.js project's packages for Debian, or nvm) and run again" >&2
  exit 1
fi

# npm ci only when the lock file changed since the last install.
web="$root/web"
if [ -f "$web/package-lock.json" ]; then
  stamp="$web/node_modules/.lanxi-lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$web/package-lock.json" "$stamp"; then
    registry=$(cd "$web" && npm config get registry)
    if ! reachable "$registry"; then
      echo "setup: the npm registry ($registry) cannot be reached, and web/node_modules does not match web/package-lock.json; connect this machine, or copy a matching web/node_modules" >&2
      exit 1
    fi
    (cd "$web" && npm ci --no-audit --no-fund)
    cp "$web/package-lock.json" "$stamp"
  fi
fi
