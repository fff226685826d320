#!/usr/bin/env bash
# The dumps the real tools write, read back with --format dump: each dump
# line gives the 16 bytes it shows, a closing offset an empty line.
# Usage: dump_tools_test.sh PATH/TO/hexlines-cli
# Exits 77 (skipped) when xxd, hexdump or od is not installed.
set -euo pipefail
cli=${1:?hexlines-cli}
for tool in xxd hexdump od split; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
check() {  # description, command...
  if "${@:2}"; then passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); fi
}

# The file cut in 16-byte lines, each with a LF behind it: what reading its
# dump gives.
lines_of() {  # file
  rm -rf "$work/cut" && mkdir "$work/cut"
  split -b 16 -a 6 -d "$1" "$work/cut/"
  local part
  for part in "$work/cut/"*; do
    cat "$part"
    printf '\n'
  done
}

# Random bytes; printable ones whose text column looks like hex and starts
# and ends with spaces now and then; of sizes with a short last line and
# without.
make_data() {  # kind size file
  case $1 in
    random) head -c "$2" /dev/urandom >"$3" ;;
    # (from process substitutions: the writers that head stops are no failure)
    hex-text) head -c "$2" < <(tr -dc '0-9a-fA-F ' </dev/urandom) >"$3" ;;
    digits) head -c "$2" < <(yes 1234567890123456 | tr -d '\n') >"$3" ;;
  esac
}

dumps=("xxd" "xxd -g1" "xxd -u" "hexdump -C -v" "od -v -A x -t x1z" "od -v -A x -t x1")
for kind in random hex-text digits; do
  for size in 1 7 16 31 4101; do
    make_data "$kind" "$size" "$work/data"
    [[ $(stat -c %s "$work/data") -eq $size ]] || { echo "FAILED: making $size bytes of $kind"; exit 1; }
    lines_of "$work/data" >"$work/expected"
    for dump in "${dumps[@]}"; do
      # shellcheck disable=SC2086
      $dump "$work/data" >"$work/dump"
      expected=$work/expected
      if [[ $dump != xxd* ]]; then  # the closing offset
        { cat "$work/expected"; printf '\n'; } >"$work/expected.closed"
        expected=$work/expected.closed
      fi
      status=0
      "$cli" from-hex --format dump "$work/dump" >"$work/back" 2>"$work/err" || status=$?
      check "$dump of $size bytes ($kind): status 0" test "$status" -eq 0
      check "$dump of $size bytes ($kind): each line's bytes" cmp -s "$expected" "$work/back"
    done
  done
done

# A squeezed repeat is an error line, the lines around it read.
head -c 64 /dev/zero >"$work/zeros"
hexdump -C "$work/zeros" | "$cli" from-hex --format dump >"$work/back" 2>/dev/null || true
check "hexdump -C's '*': an error line" cmp -s "$work/back" \
  <(head -c 16 /dev/zero; printf '\n-- Error --:*\n\n')

# What to-hex writes under dump reads back, whatever the bytes.
head -c $((1 << 20)) /dev/urandom >"$work/random"
"$cli" to-hex --format dump "$work/random" | "$cli" from-hex --format dump >"$work/random.back"
check "1 MB of random bytes through dump lines" cmp -s "$work/random" "$work/random.back"
"$cli" to-hex --format dump --lower "$work/random" | "$cli" from-hex --format dump --threads 2 >"$work/random.back"
check "the same in lower case on two threads" cmp -s "$work/random" "$work/random.back"

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
