#!/usr/bin/env bash
# Runs `cmake ARGS...` (a configure step) where rsvg-convert, gzip and
# Python cannot be found: PATH holds every other tool, and CMake's own
# search skips the system's program folders. A Windows developer with only
# Qt, CMake and a compiler has none of the three, so configuring must not
# need them.
# The tools it finds are links in build/bare-path, which the build keeps
# using (the compiler among them).
# Usage: scripts/configure-bare.sh --preset NAME [-D...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bare=$root/build/bare-path
rm -rf "$bare"
mkdir -p "$bare"
ignored=()
IFS=: read -ra dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
  [[ -d $dir ]] || continue
  ignored+=("$dir" "$(readlink -f "$dir")")
  for tool in "$dir"/*; do
    name=${tool##*/}
    case $name in rsvg-convert | gzip | python | python3 | python3.*) continue ;; esac
    [[ -x $tool && ! -e $bare/$name ]] && ln -s "$tool" "$bare/$name"
  done
done
ignored+=(/usr/bin /bin /usr/local/bin /usr/sbin /sbin)
ignore_path=$(IFS=';' && echo "${ignored[*]}")
PATH=$bare cmake "$@" "-DCMAKE_IGNORE_PATH=$ignore_path"
