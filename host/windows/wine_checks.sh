#!/usr/bin/env bash
# The checks that run Windows code, under Wine on the X display xvfb-run gives (see test.sh):
#   wine_checks.sh BIN_DIR
set -euo pipefail
bin=$1
work=$(mktemp -d)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# One Wine server for every step (it answers 2 when wineboot's is still up: then that one
# stays); its first start creates the prefix. No output: it must not hold the caller's pipes.
wineserver -p >/dev/null 2>&1 || true
wineboot -i >/dev/null 2>&1

echo "unit tests"
for suite in host_store_test host_app_test host_webview2_test; do
  timeout 300 wine "$bin/$suite.exe" --gtest_brief=1 >"$work/$suite.log" 2>&1 || {
    cat "$work/$suite.log" >&2
    exit 1
  }
  grep -E '^\[  (PASSED|FAILED)' "$work/$suite.log"
done

# Starts the program from DIR, waits for its message box (title: the product name), presses
# Enter in it and expects a non-zero exit with TEXT on standard error. The bounds only guard
# against a hang.
expect_refusal() {
  local name=$1 dir=$2 text=$3
  echo "start: $name"
  wine "$dir/lanxi-orders.exe" >"$work/$name.out" 2>"$work/$name.err" &
  local program=$!
  local box="" pressed="" deadline=$((SECONDS + 120))
  while [ -z "$pressed" ] && [ "$SECONDS" -lt "$deadline" ]; do
    # A window still being mapped, or closing while xdotool walks the window tree, ends the
    # search or the focus with an X error (BadWindow, BadMatch): look again rather than take it
    # for no box.
    box=$(xdotool search --onlyvisible --name '^岚溪订单系统$' 2>/dev/null | head -n 1) || true
    if [ -n "$box" ] && xdotool windowfocus --sync "$box" key --clearmodifiers Return 2>/dev/null; then
      pressed=1
    else
      sleep 0.2
    fi
  done
  if [ -z "$pressed" ]; then
    echo "no message box appeared" >&2
    cat "$work/$name.err" >&2
    kill "$program" 2>/dev/null || true
    exit 1
  fi
  local status=0
  timeout 60 tail --pid="$program" -f /dev/null || {
    echo "the program did not end after its message box was closed" >&2
    kill "$program" 2>/dev/null || true
    exit 1
  }
  wait "$program" || status=$?
  if [ "$status" -eq 0 ]; then
    echo "exit status 0, expected a failure" >&2
    exit 1
  fi
  if ! grep -qF "$text" "$work/$name.err"; then
    echo "standard error lacks: $text" >&2
    cat "$work/$name.err" >&2
    exit 1
  fi
  echo "  message box shown and closed, exit status $status, standard error:"
  sed 's/^/    /' "$work/$name.err"
}

loader_missing='程序文件夹中缺少 WebView2Loader.dll'
runtime_missing='未找到 Microsoft Edge WebView2 运行时'

# The program alone: no loader next to it.
mkdir -p "$work/alone" "$work/with-loader"
cp "$bin/lanxi-orders.exe" "$work/alone/"
expect_refusal "without WebView2Loader.dll" "$work/alone" "$loader_missing"

# With a stand-in loader: no runtime, a runtime too old, and a runtime that fails to start
# after the program handed over its options.
cp "$bin/lanxi-orders.exe" "$bin/../fake-loader/WebView2Loader.dll" "$work/with-loader/"
for mode in absent old present; do
  LANXI_FAKE_WEBVIEW2=$mode expect_refusal "runtime $mode" "$work/with-loader" "$runtime_missing"
done
grep -qF 'fake loader: scheme lanxi authority 1 secure 0 origins lanxi://localhost' \
  "$work/runtime present.err"
grep -qF 'fake loader: target version 110.0.1587.40' "$work/runtime present.err"
grep -qF 'AppData\Local\com.lanxi.orders' "$work/runtime present.err"
echo "  the options the program passed: custom scheme, minimum runtime and profile as expected"
