#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 30) from its seed corpus.
# Usage: scripts/fuzz.sh BUILD_DIR [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build dir with HEXLINES_BUILD_FUZZ=ON}
seconds=${2:-30}
passed=0
for target in "$build"/fuzz/*_fuzz; do
  name=$(basename "$target")
  # New inputs go to a scratch folder; the checked-in seeds stay as they are.
  scratch=$(mktemp -d)
  echo "fuzzing $name for ${seconds}s"
  status=0
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
    "$scratch" "$root/fuzz/corpus/$name" >"$scratch.log" 2>&1 || status=$?
  if [[ $status -ne 0 ]]; then
    tail -n 40 "$scratch.log"
    echo "$name failed (status $status); the input that failed is in the current folder"
    echo "fuzz: $passed passed, 1 failed"
    exit 1
  fi
  passed=$((passed + 1))
  grep -E "^(Done|stat::peak_rss_mb)" "$scratch.log" || true
  rm -rf "$scratch" "$scratch.log"
done
echo "fuzz: $passed passed, 0 failed"
