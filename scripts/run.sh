#!/usr/bin/env bash
# Builds hexlines and starts its window. Installs what it needs on Debian 12.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}"

cd "$root"
cmake --preset release -G Ninja >/dev/null
cmake --build --preset release --target hexlines
exec "$root/build/release/src/ui/hexlines" "$@"
