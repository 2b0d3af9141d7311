#!/usr/bin/env bash
# The balancer test (balancer_test.py) in both ways a balancer names the store PC: the PROXY
# protocol and X-Forwarded-For. `run.sh SERVER DATABASE_URL_PREFIX`: each way gets a fresh
# database DATABASE_URL_PREFIX<way>, made with `createdb` by the caller.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for mode in proxy xff; do
  echo "two instances behind HAProxy, the store PC named by $mode"
  python3 "$here/balancer_test.py" --server "$1" --database "$2$mode" --mode "$mode"
done
