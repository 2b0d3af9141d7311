#!/usr/bin/env bash
# Tests of the desktop host, run from the repository root after the build (`make build`):
#   1. the GoogleTest suites (ctest label "host");
#   2. the smoke scenarios under a virtual X display, on a throwaway profile;
#   3. the resolver's fuzz target, built with clang and libFuzzer in its own build folder and
#      run for a bounded time.
# BUILD_DIR selects the CMake build folder (default: build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${BUILD_DIR:-build}
fuzz_build="$build/host-fuzz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { printf -- '-- host: %s\n' "$*"; }

step "unit tests"
ctest --test-dir "$build" -L host --output-on-failure

step "smoke scenarios under Xvfb"
for scenario in window:app cookies:fixture; do
  name=${scenario%%:*}
  store=${scenario##*:}
  echo "scenario $name (store: $store)"
  # -a picks a free display number; the X server and its auth file go away with xvfb-run.
  xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    "$build/bin/lanxi-host-driver" --store "$store" --profile "$work/profile-$name" \
    --root "$root" --out "$build" "host/tests/smoke/$name.scenario" 2>"$work/$name.log" || {
    grep -v 'a11y bus' "$work/$name.log" >&2 || true
    exit 1
  }
done
echo "screenshot: $build/host-smoke.png"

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
