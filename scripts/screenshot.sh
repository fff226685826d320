#!/usr/bin/env bash
# Starts the built window under Xvfb with a window manager, types a few hex
# lines into the input area, presses "Hex -> String" and saves a screenshot
# of the window (the metainfo's screenshot is made this way).
# Usage: scripts/screenshot.sh BUILD_DIR OUT.png
# Needs xvfb, openbox, xdotool, x11-apps and imagemagick.
set -euo pipefail
build=${1:?build dir}
out=${2:?output png}
display=:97
Xvfb "$display" -screen 0 1400x800x24 -nolisten tcp &
xvfb=$!
trap 'kill "$window" "$wm" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
openbox &
wm=$!
sleep 1
"$build/src/ui/hexlines" &
window=$!
sleep "${SETTLE_SECONDS:-2}"
id=$(xdotool search --sync --name '^Form1$' | head -1)
xdotool windowactivate --sync "$id"
# The input area lies right of the 137-pixel command column.
xdotool mousemove --window "$id" 400 60 click 1
for line in 616263 '  0x4142' 4a 410042 410D0A42 ED959CEAB880 FF41; do
  xdotool type --delay 20 "$line"
  xdotool key Return
done
xdotool mousemove --window "$id" 68 60 click 1   # "Hex -> String"
xdotool mousemove --window "$id" 400 300 click 1  # a line of the output
sleep 1
xwd -id "$(xdotool getactivewindow)" -frame -silent | convert xwd:- "$out"
