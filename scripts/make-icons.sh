#!/usr/bin/env bash
# Renders the icon SVG into the PNGs and the Windows icon that are checked in
# beside it: the hicolor sizes, the window's own icon and MAINICON. Run it
# when resources/hexlines.svg changes; the build only reads the results, so
# configuring needs neither rsvg-convert nor Python.
# Usage: scripts/make-icons.sh [OUTPUT-FOLDER]   (default: resources/)
# Needs rsvg-convert (librsvg2-bin) and python3.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/resources}
id=io.github.hexlines.hexlines
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "$out/icons/$size"
  rsvg-convert -w "$size" -h "$size" -o "$out/icons/$size/$id.png" "$root/resources/hexlines.svg"
done
python3 "$root/scripts/make_ico.py" "$out/icons/32/$id.png" "$out/hexlines.ico"
