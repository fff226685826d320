#!/usr/bin/env bash
# The Windows leg of the tests: cross-builds everything that does not need
# Qt (the libraries, hexlines-cli and their tests) for 64-bit Windows with
# Debian's mingw-w64, against GoogleTest, Highway and utf8proc built from Debian's own
# sources, and runs every test under wine: the code pages go through the
# Windows functions. Installs what it needs on Debian 12; adds no package
# sources. The built dependencies are kept in HEXLINES_WINDOWS_CACHE
# (default ~/.cache/hexlines-windows).
# Usage: scripts/windows-check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" locales
"$root/scripts/ensure-test-locales.sh"
cache=${HEXLINES_WINDOWS_CACHE:-$HOME/.cache/hexlines-windows}
source "$root/scripts/windows/wine-env.sh"

echo "== Windows: GoogleTest, Highway and utf8proc for mingw-w64"
deps=$("$root/scripts/windows/build-deps.sh" "$cache")

echo "== Windows: hexlines without the window"
cd "$root"
# The windows-mingw preset, configured as on a Windows machine without
# rsvg-convert, gzip or Python.
PKG_CONFIG_LIBDIR="$deps/lib/pkgconfig" scripts/configure-bare.sh --preset windows-mingw -G Ninja \
  -DCMAKE_PREFIX_PATH="$deps" -DCMAKE_FIND_ROOT_PATH="$deps" -DHEXLINES_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset windows-mingw

echo "== Windows: the tests under wine"
ctest --preset windows-mingw -j "$(nproc)"
