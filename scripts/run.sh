#!/usr/bin/env bash
# Builds hexlines and starts its window. Installs what it needs on Debian 12.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}"

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHEXLINES_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"
exec "$build/src/ui/hexlines" "$@"
