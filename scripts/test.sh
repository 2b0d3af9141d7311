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
step "release build of what the packages ship"
scripts/release-build.sh build-release
step "deployment of the release packages: install, first start, HTTPS, backup and restore"
BUILD_DIR=build-release scripts/deploy-test.sh
step "web: lint, types, unit tests"
web/scripts/test.sh
step "web: end to end"
web/scripts/e2e.sh
step "all suites passed"
