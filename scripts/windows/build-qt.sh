#!/usr/bin/env bash
# Builds Qt's base module (Core, Gui, Widgets, Test and the windows platform
# and style plugins) for 64-bit Windows with mingw-w64 from Debian 12's
# qt6-base source, once, into a cache folder outside the repository. Debian's
# own Qt 6.4 host tools (moc, rcc, uic) drive the build. Only the installed
# Qt stays in the cache (about 90 MB); its source and build (1.2 GB) go.
# Usage: scripts/windows/build-qt.sh CACHE_DIR   Prints the installed prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=$1
prefix="$cache/qt6-mingw"
if [[ -f "$prefix/lib/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake" ]]; then
  echo "$prefix"
  exit 0
fi
source=$("$root/scripts/windows/debian-source.sh" qt6-base "$cache/src")
build="$cache/build-qt6-mingw"
# Left out what hexlines does not use, to keep the build to about ten
# minutes on two cores. Tablet events need Wacom's headers, which Debian's source drops;
# without OpenGL, Qt 6.4's windows plugin builds only without dynamic GL,
# and without Direct2D only without its DirectWrite 3 font database (the
# GDI one is the default anyway).
cmake -S "$source" -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_glib=OFF \
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_jpeg=OFF -DFEATURE_sql_sqlite=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF >&2
cmake --build "$build" >&2
cmake --install "$build" >&2
rm -rf "$build" "$cache"/src/qt6-base[-_]*
rmdir "$cache/src" 2>/dev/null || true
echo "$prefix"
