#!/usr/bin/env bash
# Renders icon.svg into the application's icon set. The results are committed; run this again
# after changing the drawing. Needs rsvg-convert (librsvg2-bin), ImageMagick and png2icns
# (icnsutils).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" icon.svg -o "$work/$size.png"
done
cp "$work/32.png" 32x32.png
cp "$work/128.png" 128x128.png
cp "$work/256.png" 128x128@2x.png
convert "$work"/{16,24,32,48,64,128,256}.png icon.ico
png2icns icon.icns "$work"/{16,32,48,128,256}.png >/dev/null
