#!/usr/bin/env bash
# Builds the per-user Windows installer with NSIS and checks its file list:
#   build.sh PROGRAM.exe OUT_DIR [WebView2Loader.dll]
# writes OUT_DIR/lanxi-orders-setup-2.4.33.exe. The loader DLL comes from Microsoft's WebView2
# SDK (see host/README.md); without it the installer ships the program alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
out=$2
loader=${3:-}
mkdir -p "$out"
out=$(realpath "$out")
setup="$out/lanxi-orders-setup-2.4.33.exe"
defines=(-DPROGRAM="$program" -DICON="$here/../../icons/icon.ico" -DOUTFILE="$setup")
expected=(lanxi-orders.exe uninstall.exe)
if [ -n "$loader" ]; then
  defines+=(-DLOADER="$(realpath "$loader")")
  expected+=(WebView2Loader.dll)
fi
makensis -V2 -INPUTCHARSET UTF8 "${defines[@]}" "$here/lanxi-orders.nsi"

# The installer's own file list: exactly the program's files (NSIS's plug-ins aside).
listed=$(7z l -slt "$setup" | sed -n 's/^Path = //p' | grep -v '^\$PLUGINSDIR' | grep -vxF "$setup" | sort)
want=$(printf '%s\n' "${expected[@]}" | sort)
if [ "$listed" != "$want" ]; then
  printf 'installer holds:\n%s\nexpected:\n%s\n' "$listed" "$want" >&2
  exit 1
fi
echo "$setup: $(stat -c %s "$setup") bytes, holds $(echo "$listed" | paste -sd ' ')"
