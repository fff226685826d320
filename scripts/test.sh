#!/usr/bin/env bash
# Builds hexlines with its tests and runs them all: the formatting check, the
# check of the docs' commands, links and paths, the regular build, the whole suite again under AddressSanitizer +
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
echo "== the README and docs/"
"$root/scripts/check-docs.sh"

cd "$root"
echo "== regular build (the release preset, configured without rsvg-convert, gzip or Python)"
scripts/configure-bare.sh --preset release -G Ninja -DHEXLINES_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset release
ctest --preset release -j "$(nproc)"
$quick && exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build (the fuzz preset, CMake's default generator)"
# The generator CMake picks by itself (Unix Makefiles here), so that a step
# only Ninja can build cannot come back unnoticed.
cmake --preset fuzz -DHEXLINES_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --preset fuzz -j "$(nproc)"

echo "== fuzz smoke runs"
"$root/scripts/fuzz.sh" "$root/build/fuzz" "${FUZZ_SECONDS:-30}"

echo "== Debian package"
"$root/scripts/package.sh"
bash "$root/tests/packaging/package_test.sh" "$root"/build/package/hexlines_*.deb
