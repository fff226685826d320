#!/usr/bin/env bash
# Times hexlines-cli against xxd, basenc and the copy limit (the same input
# read and written through a pipe, `cat | cat`) on generated inputs, side by
# side in one run: every command of a row runs once per round (each round
# starting with the next command), RUNS rounds, and the medians are printed
# with their ratios and hexlines-cli's peak memory. Given a second
# hexlines-cli (the build before a change), it runs in the same rounds.
# Checks first that the outputs agree where the formats agree.
# Usage: bench/cli_vs_tools.sh [path/to/hexlines-cli [path/to/before/hexlines-cli]]
# RUNS (default 5) sets the rounds; BIG=0 leaves out the 1 GiB input.
set -euo pipefail
cli=${1:-build/bench/src/cli/hexlines-cli}
before=${2:-}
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
# 2.5 * 10^6 lines of 24 bytes' hex (48 digits): lines a little longer.
head -c 45000000 /dev/urandom | base64 -w 24 >"$work/middle"
"$cli" to-hex "$work/middle" >"$work/hexmiddle"
# 1 GiB of 64-byte lines: more than any cache, as a log file is.
[[ ${BIG:-1} == 0 ]] || head -c $((768 << 20)) /dev/urandom | base64 -w 64 >"$work/big"

check() {  # description, expected file, actual file
  if cmp -s "$2" "$3"; then echo "agree: $1"; else echo "DIFFER: $1"; exit 1; fi
}
"$cli" to-hex "$work/bytes" | tr -d '\n' >"$work/a"
check "hex of one line (basenc)" "$work/hex" "$work/a"
xxd -u -p -c 0 "$work/bytes" | tr -d '\n' >"$work/b"
check "hex of one line (xxd -u)" "$work/hex" "$work/b"
"$cli" from-hex "$work/hex" >"$work/c"
check "decode of upper-case hex" "$work/bytes" "$work/c"
"$cli" from-hex "$work/hexlines" >"$work/d"
check "decode of 10^6 hex lines" "$work/lines" "$work/d"
"$cli" from-hex "$work/hexshort" >"$work/e"
check "decode of 10^7 short hex lines" "$work/short" "$work/e"
"$cli" from-hex "$work/hexmiddle" >"$work/e"
check "decode of 48-digit hex lines" "$work/middle" "$work/e"
if [[ ${BIG:-1} != 0 ]]; then
  "$cli" to-hex "$work/big" | tr -d '\n' >"$work/f"
  tr -d '\n' <"$work/big" | basenc --base16 -w0 | cmp -s - "$work/f" || { echo "DIFFER: hex of 1 GiB (basenc)"; exit 1; }
  echo "agree: hex of 1 GiB of lines, line breaks aside (basenc)"
  rm -f "$work/f"
fi
rm -f "$work"/[a-f]

elapsed_ms() {  # command; runs it once and prints its wall time in ms
  local start end
  start=$(date +%s%N)
  bash -c "$1" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{printf "%.2f", a/(b>0?b:1)}'; }

header() {
  local columns=(input hexlines)
  [[ -n $before ]] && columns+=(before)
  columns+=(xxd basenc "cat|cat" "cat/hexl" "xxd/hexl" "basenc/hexl" "peak MiB")
  printf '%-34s' "${columns[0]}"
  printf ' %11s' "${columns[@]:1}"
  printf '\n'
}
row() {  # label, input file, hexlines arguments, xxd command, basenc command
  local label=$1 input=$2 args=$3
  local names=(hexlines) commands=("$cli $args $input")
  [[ -n $before ]] && { names+=(before); commands+=("$before $args $input"); }
  names+=(xxd basenc pipe)
  commands+=("$4" "$5" "cat $input | cat")
  local -A times=()
  local n=${#commands[@]}
  # Each round starts one command later, so that none always follows the same one.
  for ((round = 0; round < runs; round++)); do
    for ((k = 0; k < n; k++)); do
      local i=$(((round + k) % n))
      times[$i]+="$(elapsed_ms "${commands[$i]}") "
    done
  done
  local medians=()
  for i in "${!commands[@]}"; do medians+=("$(tr ' ' '\n' <<<"${times[$i]}" | grep . | median)"); done
  local peak
  peak=$(/usr/bin/time -f '%M' bash -c "exec ${commands[0]} >/dev/null" 2>&1 | tail -1)
  local h=${medians[0]}
  local x=${medians[n - 3]} b=${medians[n - 2]} p=${medians[n - 1]}
  printf '%-34s' "$label"
  printf ' %8s ms' "${medians[@]}"
  printf ' %10sx %10sx %10sx %11s\n' "$(ratio "$p" "$h")" "$(ratio "$x" "$h")" "$(ratio "$b" "$h")" "$((peak >> 10))"
}

echo
echo "medians of $runs rounds; X/hexl above 1 means hexlines-cli is faster than X"
header
row "encode 64 MiB, one line" "$work/bytes" to-hex "xxd -u -p -c 0 $work/bytes" "basenc --base16 -w0 $work/bytes"
row "decode 128 MiB of hex, one line" "$work/hex" from-hex "xxd -r -p $work/hex" "basenc --base16 -d $work/hex"
row "encode 1M lines x 64 bytes" "$work/lines" to-hex "xxd -u -p -c 0 $work/lines" "basenc --base16 -w0 $work/lines"
row "decode 1M lines x 128 hex digits" "$work/hexlines" from-hex "xxd -r -p $work/hexlines" \
  "tr -d '\n' < $work/hexlines | basenc --base16 -d"
row "encode 10^7 lines x 3 bytes" "$work/short" to-hex "xxd -u -p -c 0 $work/short" "basenc --base16 -w0 $work/short"
row "decode 10^7 lines x 6 hex digits" "$work/hexshort" from-hex "xxd -r -p $work/hexshort" \
  "tr -d '\n' < $work/hexshort | basenc --base16 -d"
row "decode 2.5M lines x 48 hex digits" "$work/hexmiddle" from-hex "xxd -r -p $work/hexmiddle" \
  "tr -d '\n' < $work/hexmiddle | basenc --base16 -d"
if [[ ${BIG:-1} != 0 ]]; then
  row "encode 1 GiB of 64-byte lines" "$work/big" to-hex "xxd -u -p -c 0 $work/big" "basenc --base16 -w0 $work/big"
fi
