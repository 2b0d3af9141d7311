#!/usr/bin/env bash
# Runs every test suite of the repository; `make test` builds first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

step() { printf '\n==== %s\n' "$*"; }

step "host"
host/test.sh
step "host for Windows: cross build, PE file, installer, Wine"
host/windows/test.sh
step "server"
server/test.sh
step "deployment: packages, HTTPS, backup and restore"
scripts/deploy-test.sh
step "web: lint, types, unit tests"
web/scripts/test.sh
step "web: end to end"
web/scripts/e2e.sh
step "all suites passed"
