#!/usr/bin/env bash
# The Windows leg of the tests: cross-builds both programs and every test for
# 64-bit Windows with Debian's mingw-w64, against Qt's base module,
# GoogleTest, Highway and utf8proc built from Debian's own sources, and runs
# every test under wine on an Xvfb display (the window tests on Qt's real
# windows platform, the code pages through the Windows functions). Then makes
# the ZIP and the installer and checks them as a Windows user meets them,
# starts the window from the unpacked ZIP with code page 949, converts Hangul
# and checks a screenshot of the whole window.
# Installs what it needs on Debian 12; adds no package sources. Qt and the
# libraries are built once and kept in HEXLINES_WINDOWS_CACHE (default
# ~/.cache/hexlines-windows); nothing else outside build/ is written.
# Usage: scripts/windows-check.sh [SCREENSHOT.png]
#   (default build/windows-mingw/hexlines-windows.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/windows-mingw"
screenshot=${1:-$build/hexlines-windows.png}
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"
"$root/scripts/ensure-test-locales.sh"
cache=${HEXLINES_WINDOWS_CACHE:-$HOME/.cache/hexlines-windows}
mkdir -p "$root/build"
source "$root/scripts/windows/wine-env.sh" "$root/build/windows-wine"
echo "== Windows: display $DISPLAY, wine prefix $WINEPREFIX"

echo "== Windows: Qt, GoogleTest, Highway and utf8proc for mingw-w64 (once)"
started=$SECONDS
qt=$("$root/scripts/windows/build-qt.sh" "$cache")
deps=$("$root/scripts/windows/build-deps.sh" "$cache")
echo "(ready after $((SECONDS - started)) s; cache: $(du -sh "$cache" | cut -f1))"
# Qt's DLLs and plugins for the tests; Hangul needs a Korean font in the prefix.
# (wine hands a program QT_PLUGIN_PATH only when it is spelt WINEQT_PLUGIN_PATH)
WINEPATH=$(winepath -w "$qt/bin")
WINEQT_PLUGIN_PATH=$(winepath -w "$qt/plugins")
export WINEPATH WINEQT_PLUGIN_PATH
cp /usr/share/fonts/truetype/nanum/NanumGothic*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

echo "== Windows: both programs and their tests"
cd "$root"
# The windows-mingw preset, configured as on a Windows machine without
# rsvg-convert, gzip or Python.
PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" scripts/configure-bare.sh --preset windows-mingw -G Ninja \
  -DCMAKE_PREFIX_PATH="$qt;$deps" -DCMAKE_FIND_ROOT_PATH="$qt;$deps" \
  -DHEXLINES_WARNINGS_AS_ERRORS=ON -DHEXLINES_TEST_QPA=windows >/dev/null
cmake --build --preset windows-mingw

echo "== Windows: every test under wine"
ctest --preset windows-mingw -j "$(nproc)" --timeout 900

echo "== Windows: ZIP and installer"
(cd "$build" && cpack -G ZIP >/dev/null && cpack -G NSIS >/dev/null)
unset WINEPATH WINEQT_PLUGIN_PATH  # from here on everything comes from the packages themselves
bash "$root/tests/packaging/windows_package_test.sh" "$build" "$wine_folder"

echo "== Windows: the window from the ZIP, code page 949"
unpacked="$wine_folder/unpacked"
mkdir -p "$unpacked"
unzip -q "$build"/hexlines-*-win64.zip -d "$unpacked"
bash "$root/tests/packaging/windows_window_test.sh" "$unpacked"/hexlines-*-win64/bin/hexlines.exe "$screenshot"
