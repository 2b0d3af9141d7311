#!/usr/bin/env bash
# The Wine checks (wine_checks.sh) of a Windows build, in the Wine prefix kept in
# NATIVE_BUILD_DIR/windows/wine (Wine's first start takes a while), on a virtual X display:
#   under-wine.sh NATIVE_BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
windows="$(cd "${1:?usage: under-wine.sh NATIVE_BUILD_DIR}" && pwd)/windows"
export WINEPREFIX="$windows/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installers
xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$here/wine_checks.sh" "$windows/build/bin"
