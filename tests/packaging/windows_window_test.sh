#!/usr/bin/env bash
# The Windows window as a user meets it: started under wine with code page
# 949, hex lines typed into the input, "Hex -> String" pressed, the result
# copied through the clipboard and compared with what code page 949 gives,
# a screenshot of the whole window that must show all of it, and the
# window closed with Alt+F4 ending the program with status 0.
# Usage: tests/packaging/windows_window_test.sh HEXLINES.EXE SCREENSHOT.png
#   (on the display and wine that scripts/windows/wine-env.sh sets up)
set -euo pipefail
exe=${1:?hexlines.exe}
screenshot=${2:?where the screenshot goes}
failures=0
check() {  # check "what" command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

wine "$exe" --code-page 949 &
window=$!
trap 'kill "$window" 2>/dev/null || true' EXIT
id=$(timeout 120 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
xdotool windowactivate --sync "$id"
eval "$(xwininfo -id "$id" | sed -nE 's/^ +Width: ([0-9]+)$/width=\1/p; s/^ +Height: ([0-9]+)$/height=\1/p')"
# 1088 x 563 with the frame, as Windows 10 draws it; wine's window manager draws the frame.
check "the window has its designed client area (${width}x$height)" [ "$width" -eq 1072 -a "$height" -eq 525 ]

# The lines, as bytes of code page 949: Hangul, a leading 0x with blanks, an
# ASCII prefix before Hangul.
lines=(C7D1B1DB BEC8B3E7C7CFBCBCBFE4 '  0x3132BCB1' 41C7D1)
xdotool mousemove --window "$id" 600 100 click 1
for line in "${lines[@]}"; do
  xdotool type --delay 20 "$line"
  xdotool key Return
done
xdotool mousemove --window "$id" 68 60 click 1  # "Hex -> String"
expected=$(printf '\xC7\xD1\xB1\xDB\n\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4\n12\xBC\xB1\nA\xC7\xD1\n' |
  iconv -f CP949 -t UTF-8)
# The output area, all of it copied as a user would.
copied() {
  xdotool mousemove --window "$id" 600 450 click 1
  xdotool key ctrl+a ctrl+c
  sleep 0.5
  [[ "$(timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r')" == "$expected" ]]
}
converted=false
for _ in $(seq 20); do
  if copied; then
    converted=true
    break
  fi
done
check "Hex -> String gives the Hangul of code page 949" $converted
$converted || echo "  copied: $(timeout 10 xclip -o -selection clipboard 2>/dev/null | od -c | head -n 8)"

xdotool mousemove --window "$id" 600 450 click 1  # the selection gone, as a user leaves it
sleep 0.5
xwd -id "$id" -silent | convert xwd:- "$screenshot"
echo "screenshot: $screenshot"
size=$(identify -format '%wx%h' "$screenshot")
check "the screenshot holds the whole window ($size)" [ "$size" = "${width}x$height" ]
# Wine draws no part of a window that lies off its desktop: such a part
# comes out black. The window is light but for its text.
black=$(convert "$screenshot" -fill white +opaque black -colorspace gray -format '%[fx:1-mean]' info:)
check "no part of it is left undrawn (black: $black)" awk -v black="$black" 'BEGIN { exit !(black < 0.05) }'
right=$(convert "$screenshot" -gravity east -crop 200x+0+0 +repage -colorspace gray -format '%[fx:mean]' info:)
check "its right edge is drawn (mean $right)" awk -v mean="$right" 'BEGIN { exit !(mean > 0.5) }'

xdotool windowactivate --sync "$id" key alt+F4
for _ in $(seq 300); do
  kill -0 "$window" 2>/dev/null || break
  sleep 0.1
done
status="still running after 30 s"
if ! kill -0 "$window" 2>/dev/null; then
  status=0
  wait "$window" || status=$?
  trap - EXIT
fi
check "Alt+F4 ends the program with status 0 (status $status)" [ "$status" = 0 ]

if ((failures > 0)); then
  echo "$failures check(s) of the Windows window failed"
  exit 1
fi
echo "the Windows window is as a user should find it"
