#!/usr/bin/env bash
# Starts the built window under Xvfb and saves a screenshot of the screen.
# Usage: scripts/screenshot.sh BUILD_DIR OUT.png
set -euo pipefail
build=${1:?build dir}
out=${2:?output png}
display=:97
Xvfb "$display" -screen 0 1400x800x24 -nolisten tcp &
xvfb=$!
trap 'kill "$window" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
DISPLAY=$display "$build/src/ui/hexlines" &
window=$!
sleep "${SETTLE_SECONDS:-2}"
DISPLAY=$display xwd -root -silent | convert xwd:- "$out"
