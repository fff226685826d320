#!/usr/bin/env bash
# The checked-in icons are what the SVG gives: renders them again with
# scripts/make-icons.sh and compares byte for byte. Skipped (77) where
# rsvg-convert or python3 is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v rsvg-convert >/dev/null && command -v python3 >/dev/null || {
  echo "rsvg-convert or python3 missing: skipped"
  exit 77
}
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
"$root/scripts/make-icons.sh" "$fresh"
status=0
for made in "$fresh"/icons/*/*.png "$fresh"/hexlines.ico; do
  kept=$root/resources/${made#"$fresh"/}
  if ! cmp -s "$made" "$kept"; then
    echo "resources/${made#"$fresh"/} is not what resources/hexlines.svg gives: run scripts/make-icons.sh"
    status=1
  fi
done
[[ $status -eq 0 ]] && echo "icons match the SVG"
exit $status
