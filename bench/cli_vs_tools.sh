#!/usr/bin/env bash
# Times hexlines-cli against xxd and basenc on the same generated inputs, side
# by side in one run (median of RUNS runs each), prints ratios, and checks that
# the outputs agree where the formats agree.
# Usage: bench/cli_vs_tools.sh [path/to/hexlines-cli]
set -euo pipefail
cli=${1:-build/bench/src/cli/hexlines-cli}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 64 MiB of random bytes with no LF: one line, so every tool sees one stream.
head -c $((64 << 20)) /dev/urandom | tr '\n' '\001' >"$work/bytes"
basenc --base16 -w0 <"$work/bytes" >"$work/hex"
# 1,000,000 lines of 64 bytes (printable) and their hex.
head -c 48000000 /dev/urandom | base64 -w 64 >"$work/lines"
"$cli" to-hex "$work/lines" >"$work/hexlines"
# About 10^7 lines of 3 bytes: where the cost is per line, not per byte.
head -c 26000000 /dev/urandom | base64 -w 3 >"$work/short"
"$cli" to-hex "$work/short" >"$work/hexshort"

median_ms() {  # command...; prints the median wall time in ms
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

check() {  # description, expected file, actual file
  if cmp -s "$2" "$3"; then echo "agree: $1"; else echo "DIFFER: $1"; exit 1; fi
}

# Outputs agree where the formats agree.
"$cli" to-hex "$work/bytes" | tr -d '\n' >"$work/a"
check "hex of one line (basenc)" "$work/hex" "$work/a"
xxd -u -p -c 0 "$work/bytes" | tr -d '\n' >"$work/b"
check "hex of one line (xxd -u)" "$work/hex" "$work/b"
"$cli" from-hex "$work/hex" | head -c -1 >"$work/c"
check "decode of upper-case hex" "$work/bytes" "$work/c"

printf '\n%-34s %10s %10s %10s %12s %12s\n' "input" "hexlines" "xxd" "basenc" "xxd/hexl" "basenc/hexl"
# The copy limit: reading and writing the same bytes through a pipe.
for input in bytes short; do
  printf '%-34s %8s ms\n' "cat | cat, $input" "$(median_ms bash -c "cat $work/$input | cat")"
done
row() {  # label, hexlines command..., --, xxd command..., --, basenc command...
  local label=$1
  shift
  local commands=() current=()
  for arg in "$@"; do
    if [[ $arg == -- ]]; then commands+=("${current[*]}"); current=(); else current+=("$arg"); fi
  done
  commands+=("${current[*]}")
  local h x b
  h=$(median_ms bash -c "${commands[0]}")
  x=$(median_ms bash -c "${commands[1]}")
  b=$(median_ms bash -c "${commands[2]}")
  printf '%-34s %8s ms %7s ms %7s ms %11sx %11sx\n' "$label" "$h" "$x" "$b" \
    "$(awk -v a="$x" -v b="$h" 'BEGIN{printf "%.1f", a/(b>0?b:1)}')" \
    "$(awk -v a="$b" -v b="$h" 'BEGIN{printf "%.1f", a/(b>0?b:1)}')"
}
row "encode 64 MiB, one line" "$cli to-hex $work/bytes" -- "xxd -u -p -c 0 $work/bytes" -- "basenc --base16 -w0 $work/bytes"
row "decode 128 MiB of hex, one line" "$cli from-hex $work/hex" -- "xxd -r -p $work/hex" -- "basenc --base16 -d $work/hex"
row "encode 1M lines x 64 bytes" "$cli to-hex $work/lines" -- "xxd -u -p -c 0 $work/lines" -- "basenc --base16 -w0 $work/lines"
row "encode 10^7 lines x 3 bytes" "$cli to-hex $work/short" -- "xxd -u -p -c 0 $work/short" -- "basenc --base16 -w0 $work/short"
row "decode 10^7 lines x 6 hex digits" "$cli from-hex $work/hexshort" -- "xxd -r -p $work/hexshort" -- "tr -d '\n' < $work/hexshort | basenc --base16 -d"
row "decode 1M lines x 128 hex digits" "$cli from-hex $work/hexlines" -- "xxd -r -p $work/hexlines" -- "tr -d '\n' < $work/hexlines | basenc --base16 -d"
