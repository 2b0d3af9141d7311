#!/usr/bin/env bash
# The web application's own checks: lint and formatting, type check, unit tests.
set -euo pipefail
cd "$(dirname "$0")/.."
npm run --silent lint
npm run --silent typecheck
npm run --silent test:unit
