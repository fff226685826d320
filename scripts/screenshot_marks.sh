#!/usr/bin/env bash
# Starts the built window under Xvfb with a window manager, types two lines,
# presses "String -> Hex", selects three characters of the first line and
# saves a screenshot of the window: the output frames their digits and the
# caret's details show beside the areas (the guide's picture of it).
# Usage: scripts/screenshot_marks.sh BUILD_DIR OUT.png
# Needs xvfb, openbox, xdotool, x11-apps and imagemagick.
set -euo pipefail
build=${1:?build dir}
out=${2:?output png}
display=:96
Xvfb "$display" -screen 0 1400x800x24 -nolisten tcp &
xvfb=$!
trap 'kill "$window" "$wm" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
openbox &
wm=$!
sleep 1
LC_ALL=C.UTF-8 "$build/src/ui/hexlines" &
window=$!
sleep "${SETTLE_SECONDS:-2}"
id=$(xdotool search --sync --name '^Form1$' | head -1)
xdotool windowactivate --sync "$id"
# The input area lies right of the 137-pixel command column.
xdotool mousemove --window "$id" 400 60 click 1
xdotool type --delay 20 'GET /find?q=%41 HTTP/1.1'
xdotool key Return
xdotool type --delay 20 '한글 ok'
xdotool mousemove --window "$id" 68 28 click 1   # "String -> Hex"
sleep 1
xdotool mousemove --window "$id" 400 60 click 1
xdotool key ctrl+Home
for _ in $(seq 10); do xdotool key Right; done
xdotool key shift+Right shift+Right shift+Right  # q=%
sleep 1
xwd -id "$(xdotool getactivewindow)" -frame -silent | convert xwd:- "$out"
