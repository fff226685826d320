#!/usr/bin/env bash
# Checks that the README and docs/ point at what exists: the README's two
# commands, every relative link, and every path of the project they name in
# backquotes (`scripts/bench.sh`, `src/ui/`, `tests/cli/names_test.cpp`).
set -euo pipefail
cd "$(dirname "$0")/.."
failures=0
fail() {
  echo "check-docs: $*" >&2
  failures=$((failures + 1))
}

for command in scripts/run.sh scripts/test.sh; do
  grep -q "^$command " README.md || fail "README.md does not give $command"
  [[ -x $command ]] || fail "$command is not an executable file"
done

for doc in README.md docs/*.md; do
  dir=$(dirname "$doc")
  # Links: [text](target), not to the web or an anchor.
  while IFS= read -r target; do
    target=${target%%#*}
    [[ -z $target || $target == *://* ]] && continue
    [[ -e $dir/$target ]] || fail "$doc links to $target, which does not exist"
  done < <(grep -o '\]([^)]*)' "$doc" | sed 's/^](\(.*\))$/\1/')
  # Paths in backquotes, up to the first space: `scripts/fuzz.sh`, `src/cli/`.
  while IFS= read -r path; do
    [[ -e $path ]] || fail "$doc names $path, which does not exist"
  done < <(grep -o '`\(scripts\|bench\|tests\|src\|docs\|resources\|fuzz\|translations\)/[^` ]*' "$doc" |
    sed 's/^`//; s/[.,;:]$//' | sort -u)
done

if ((failures > 0)); then
  exit 1
fi
echo "docs: the README's commands, links and paths exist"
