#!/usr/bin/env bash
# The window on Windows, checked under wine: builds Qt's base module for
# mingw-w64 from Debian's qt6-base source once (about an hour on two cores;
# kept in HEXLINES_WINDOWS_CACHE, default ~/.cache/hexlines-windows), builds
# hexlines for Windows against it, runs every test under wine on an Xvfb
# display (the window tests on Qt's real windows platform), makes the ZIP
# and NSIS packages, starts the window from the unpacked ZIP with code page
# 949, converts Hangul and takes a screenshot.
# Usage: scripts/windows-window-check.sh [SCREENSHOT.png]
#   (default build/windows-window/hexlines-windows.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/windows-window"
screenshot=${1:-$build/hexlines-windows.png}
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
  locales nsis zip unzip xvfb openbox xdotool x11-apps imagemagick
"$root/scripts/ensure-test-locales.sh"
cache=${HEXLINES_WINDOWS_CACHE:-$HOME/.cache/hexlines-windows}

echo "== Windows: Qt for mingw-w64 (once)"
qt=$("$root/scripts/windows/build-qt.sh" "$cache")
deps=$("$root/scripts/windows/build-deps.sh" "$cache")

source "$root/scripts/windows/wine-env.sh"
# Qt's DLLs and plugins for the tests (and for listing them while building); Hangul needs a Korean font in the prefix.
WINEPATH=$(winepath -w "$qt/bin")
QT_PLUGIN_PATH=$(winepath -w "$qt/plugins")
export WINEPATH QT_PLUGIN_PATH
cp /usr/share/fonts/truetype/nanum/NanumGothic*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

echo "== Windows: hexlines with the window"
PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_PREFIX_PATH="$qt;$deps" -DCMAKE_FIND_ROOT_PATH="$qt;$deps" -DQT_HOST_PATH=/usr \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEXLINES_WARNINGS_AS_ERRORS=ON -DHEXLINES_TEST_QPA=windows >/dev/null
cmake --build "$build"

display=:93
Xvfb "$display" -screen 0 1400x800x24 -nolisten tcp &
xvfb=$!
trap 'kill "${window:-}" "${wm:-}" "$xvfb" 2>/dev/null || true; wineserver -k >/dev/null 2>&1 || true; rm -rf "$wine_prefix"' EXIT
export DISPLAY=$display
sleep 1
openbox &
wm=$!

echo "== Windows: every test under wine"
ctest --test-dir "$build" --output-on-failure --timeout 600

echo "== Windows: ZIP and installer"
(cd "$build" && cpack -G ZIP >/dev/null && cpack -G NSIS >/dev/null)
ls "$build"/hexlines-*-win64.zip "$build"/hexlines-*-win64.exe

echo "== Windows: the window from the ZIP, code page 949"
unpacked="$wine_prefix/unpacked"
mkdir -p "$unpacked"
unzip -q "$build"/hexlines-*-win64.zip -d "$unpacked"
unset QT_PLUGIN_PATH WINEPATH  # everything must come from the package itself
wine "$unpacked"/hexlines-*-win64/bin/hexlines.exe --code-page 949 &
window=$!
id=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -1)
xdotool windowactivate --sync "$id"
sleep 1
xdotool mousemove --window "$id" 400 60 click 1
for line in C7D1B1DB BEC8B3E7C7CFBCBCBFE4 '  0x3132BCB1' A2E841C7; do
  xdotool type --delay 30 "$line"
  xdotool key Return
done
xdotool mousemove --window "$id" 68 60 click 1  # "Hex -> String"
sleep 1
xwd -id "$id" -silent | convert xwd:- "$screenshot"
echo "screenshot: $screenshot"
