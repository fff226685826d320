#!/usr/bin/env bash
# Builds hexlines with its tests and runs them all: the formatting check, the
# regular build, the whole suite again under AddressSanitizer +
# UndefinedBehaviorSanitizer, a short run of every fuzz target, and the
# Debian package built and checked as a user meets it. Installs what it needs on Debian 12.
# Usage: scripts/test.sh [--quick]   (--quick: the regular build only)
# FUZZ_SECONDS sets the length of each fuzz run (default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=false
[[ ${1:-} == --quick ]] && quick=true
source "$root/scripts/packages.sh"
packages=("${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${TEST_PACKAGES[@]}")
$quick || packages+=("${SANITIZE_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}")
"$root/scripts/ensure-packages.sh" "${packages[@]}"
"$root/scripts/ensure-test-locales.sh"
export QT_QPA_PLATFORM=offscreen

echo "== formatting"
"$root/scripts/check-format.sh"

echo "== regular build"
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEXLINES_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
$quick && exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
asan="$root/build/asan"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHEXLINES_WARNINGS_AS_ERRORS=ON -DHEXLINES_SANITIZE=ON -DHEXLINES_BUILD_FUZZ=ON >/dev/null
cmake --build "$asan"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$asan" --output-on-failure -j "$(nproc)"

echo "== fuzz smoke runs"
"$root/scripts/fuzz.sh" "$asan" "${FUZZ_SECONDS:-30}"

echo "== Debian package"
"$root/scripts/package.sh"
bash "$root/tests/packaging/package_test.sh" "$root"/build/package/hexlines_*.deb
