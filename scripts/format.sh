#!/usr/bin/env bash
# Formats the C++ sources with clang-format and the web sources with Prettier.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
git -C "$root" ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.hpp' '*.h' '*.cc' |
  (cd "$root" && xargs -0 -r clang-format -i)
(cd "$root/web" && npm run --silent format)
