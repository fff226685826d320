#!/usr/bin/env bash
# Builds GoogleTest, Highway and utf8proc for 64-bit Windows with mingw-w64 from
# Debian 12's own sources, once, into a cache folder outside the repository.
# Only the installed libraries stay in the cache; sources and builds go.
# Highway's build runs a program of its own, under wine: the caller sets up
# the wine prefix (scripts/windows/wine-env.sh).
# Usage: scripts/windows/build-deps.sh CACHE_DIR   Prints the installed prefix.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=$1
: "${WINEPREFIX:?a wine prefix of this run first (scripts/windows/wine-env.sh), or wine writes ~/.wine}"
prefix="$cache/mingw-deps"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"

build() {  # build NAME SOURCE_DIR CMAKE_OPTIONS...
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$cache/build-$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >&2
  cmake --build "$cache/build-$name" >&2
  cmake --install "$cache/build-$name" >&2
  rm -rf "$cache/build-$name" "$cache/src/$name"[-_]*
}

if [[ ! -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ]]; then
  build googletest "$("$root/scripts/windows/debian-source.sh" googletest "$cache/src")" \
    -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
fi
if [[ ! -f "$prefix/lib/pkgconfig/libhwy.pc" ]]; then
  build highway "$("$root/scripts/windows/debian-source.sh" highway "$cache/src")" \
    -DBUILD_TESTING=OFF -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_TESTS=OFF \
    -DBUILD_SHARED_LIBS=OFF
fi
if [[ ! -f "$prefix/lib/pkgconfig/libutf8proc.pc" ]]; then
  build utf8proc "$("$root/scripts/windows/debian-source.sh" utf8proc "$cache/src")" -DBUILD_SHARED_LIBS=OFF
  # Built as a static library, whose header must then declare no DLL imports.
  sed -i 's/-DUTF8PROC_EXPORTS/-DUTF8PROC_STATIC/' "$prefix/lib/pkgconfig/libutf8proc.pc"
fi
rmdir "$cache/src" 2>/dev/null || true
echo "$prefix"
