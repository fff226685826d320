#!/usr/bin/env bash
# Starts the built window under Xvfb with a window manager, acts out a scene
# and saves a screenshot of the window:
# - results (the default, the metainfo's screenshot): a few hex lines typed
#   into the input area and "Hex -> String" pressed;
# - marks (the guide's picture of them): two lines typed, "String -> Hex"
#   pressed and three characters of the first selected, so that the output
#   frames their digits and the caret's details show beside the areas.
# Usage: scripts/screenshot.sh BUILD_DIR OUT.png [results|marks]
# Needs xvfb, openbox, xdotool, x11-apps and imagemagick.
set -euo pipefail
build=${1:?build dir}
out=${2:?output png}
scene=${3:-results}
display=:97
Xvfb "$display" -screen 0 1400x800x24 -nolisten tcp &
xvfb=$!
trap 'kill "$window" "$wm" "$xvfb" 2>/dev/null || true' EXIT
sleep 1
export DISPLAY=$display
openbox &
wm=$!
sleep 1
# The marks' scene types Hangul, which the system's code page must hold.
if [[ $scene == marks ]]; then export LC_ALL=C.UTF-8; fi
"$build/src/ui/hexlines" &
window=$!
sleep "${SETTLE_SECONDS:-2}"
id=$(xdotool search --sync --name '^Form1$' | head -1)
xdotool windowactivate --sync "$id"
# The input area lies right of the 137-pixel command column.
xdotool mousemove --window "$id" 400 60 click 1
case $scene in
  results)
    for line in 616263 '  0x4142' 4a 410042 410D0A42 ED959CEAB880 FF41; do
      xdotool type --delay 20 "$line"
      xdotool key Return
    done
    xdotool mousemove --window "$id" 68 60 click 1   # "Hex -> String"
    xdotool mousemove --window "$id" 400 300 click 1  # a line of the output
    ;;
  marks)
    xdotool type --delay 20 'GET /find?q=%41 HTTP/1.1'
    xdotool key Return
    xdotool type --delay 20 '한글 ok'
    xdotool mousemove --window "$id" 68 28 click 1  # "String -> Hex"
    sleep 1
    xdotool mousemove --window "$id" 400 60 click 1
    xdotool key ctrl+Home
    for _ in $(seq 10); do xdotool key Right; done
    xdotool key shift+Right shift+Right shift+Right  # q=%
    ;;
  *)
    echo "unknown scene: $scene" >&2
    exit 2
    ;;
esac
sleep 1
xwd -id "$(xdotool getactivewindow)" -frame -silent | convert xwd:- "$out"
