#!/usr/bin/env bash
# Hostile and huge input through hexlines-cli: nothing may be lost, and memory
# stays bounded by the longest line.
# Usage: huge_input_test.sh PATH/TO/hexlines-cli PATH/TO/fail_second_read.so [--sanitized]
# (sanitizer builds hold freed memory in quarantine, so their peak says
# nothing about the program's own use, and they need more address space
# than a memory limit leaves)
set -euo pipefail
cli=${1:?hexlines-cli}
fail_second_read=${2:?the preloadable library that fails the second read}
memory_bound=true
[[ ${3:-} == --sanitized ]] && memory_bound=false
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
passes=0
check() {  # description, command...
  if "${@:2}"; then passes=$((passes + 1)); else echo "FAILED: $1"; failures=$((failures + 1)); fi
}
max_rss_kb() {  # output file, command...; runs it and prints its peak memory in KiB
  /usr/bin/time -f '%M' -o "$work/rss" "${@:2}" >"$1"
  cat "$work/rss"
}

# All 256 byte values: the LF splits them into two lines; both come back.
printf "$(printf '\\%03o' {0..255})" >"$work/all"
"$cli" to-hex "$work/all" >"$work/all.hex"
check "all bytes: two hex lines, the last without a break as it came" test "$(wc -l <"$work/all.hex")" -eq 1
"$cli" from-hex "$work/all.hex" >"$work/all.back"
check "all bytes: round trip" cmp -s "$work/all" "$work/all.back"

# One line of 100 MB both ways: to-hex in fixed memory, from-hex holding the
# line's bytes, not its digits.
line_mb=100
head -c $((line_mb << 20)) /dev/urandom | tr '\n\r' 'ab' >"$work/big"
rss=$(max_rss_kb "$work/big.hex" "$cli" to-hex "$work/big")
check "100 MB line: hex size" test "$(stat -c %s "$work/big.hex")" -eq $((2 * (line_mb << 20)))
$memory_bound && check "100 MB line: to-hex memory ${rss} KiB under 64 MB" test "$rss" -lt $((64 << 10))
rss=$(max_rss_kb "$work/big.back" "$cli" from-hex "$work/big.hex")
$memory_bound && check "100 MB line: from-hex memory ${rss} KiB under 1.2x its 100 MB of bytes" \
  test "$rss" -lt $((12 * (line_mb << 10) / 10))
check "100 MB line: round trip" cmp -s "$work/big" "$work/big.back"
rm -f "$work"/big*

# 1,000,000 empty lines give 1,000,000 empty lines both ways.
head -c 1000000 /dev/zero | tr '\0' '\n' >"$work/empty"
for command in to-hex from-hex; do
  "$cli" "$command" "$work/empty" >"$work/empty.out"
  check "1M empty lines: $command" cmp -s "$work/empty" "$work/empty.out"
done

# CR LF and LF breaks, NUL, lone CRs and no break after the last line survive.
printf 'ab\r\n\0b\rc\n\r\r\nd\r' >"$work/mixed"
"$cli" to-hex "$work/mixed" | "$cli" from-hex >"$work/mixed.back"
check "CR LF, LF, NUL, lone CR, no last break" cmp -s "$work/mixed" "$work/mixed.back"

# Random bytes (every break and none at the end) come back byte for byte on
# any number of threads, in every format that reads what it writes.
for size_mb in 1 64; do
  head -c $((size_mb << 20)) /dev/urandom >"$work/random"
  for threads in 1 2 3 8; do
    "$cli" to-hex --threads "$threads" "$work/random" | "$cli" from-hex --threads "$threads" >"$work/random.back"
    check "$size_mb MB of random bytes, $threads threads" cmp -s "$work/random" "$work/random.back"
  done
  [[ $size_mb == 1 ]] || continue
  for format in spaced colons c-bytes escaped url; do
    "$cli" to-hex --format "$format" --lower "$work/random" |
      "$cli" from-hex --format "$format" --threads 2 >"$work/random.back"
    check "$size_mb MB of random bytes as $format" cmp -s "$work/random" "$work/random.back"
  done
done
rm -f "$work"/random*

# The extreme start values cut nothing.
for start in -2147483648 2147483647; do
  check "start $start" test "$(printf '41424344\n' | "$cli" from-hex --start "$start")" = "ABCD"
done

# Output that cannot be written is an error, also for --help and --version.
for args in --version --help "to-hex $work/mixed"; do
  status=0
  # shellcheck disable=SC2086
  "$cli" $args >/dev/full 2>"$work/err" || status=$?
  check "$args to a full disk: status 2" test "$status" -eq 2
  check "$args to a full disk: the reason" grep -q 'cannot write: No space left on device' "$work/err"
done

# A read error after some lines: the lines before it are written, then the error.
head -c $((3 << 20)) /dev/zero | tr '\0' '\n' | sed 's/^$/41/' >"$work/lines"
status=0
LD_PRELOAD=$fail_second_read "$cli" from-hex <"$work/lines" >"$work/out" 2>"$work/err" || status=$?
check "read error: status 2" test "$status" -eq 2
check "read error: the reason" grep -q "cannot read '-': Input/output error" "$work/err"
check "read error: the lines of the first read are written" test "$(grep -c '^A$' "$work/out")" -gt 100000

# A file-size limit: the write that passes it fails with its reason, and
# what was written before it is the output's start.
status=0
head -c 3000000 /dev/zero | prlimit --fsize=1000000 "$cli" to-hex >"$work/limited" 2>"$work/err" || status=$?
check "file-size limit: status 2, not SIGXFSZ" test "$status" -eq 2
check "file-size limit: the reason" grep -q "cannot write: File too large" "$work/err"
check "file-size limit: the output's start" cmp -s "$work/limited" <(head -c 1000000 /dev/zero | tr '\0' 0)

# Out of memory: every line converted before is written, then which line
# could not be held and how long it was so far.
if $memory_bound; then
  for args in from-hex "to-hex --code-page 1252"; do
    status=0
    # shellcheck disable=SC2086
    (ulimit -v 600000; { printf '4142\n4344\n'; head -c 1500000000 /dev/zero; } | "$cli" $args) \
      >"$work/out" 2>"$work/err" || status=$?
    check "out of memory, $args: status 2" test "$status" -eq 2
    check "out of memory, $args: the lines before it" test "$(head -n 2 "$work/out" | tr '\n' ' ')" = \
      "$([[ $args == from-hex ]] && echo 'AB CD ' || echo '34313432 34333434 ')"
    check "out of memory, $args: the report" grep -Eq '^hexlines-cli: line 3: not enough memory for a line of [0-9]+ bytes$' "$work/err"
  done
fi

# Threads the system will not start (each asks for a stack of 4 GB, and the
# address space holds two or none): the run goes on with those that start,
# or on its own thread, and writes what one thread writes.
if $memory_bound; then
  head -c 20000000 /dev/urandom >"$work/random"
  "$cli" to-hex "$work/random" >"$work/random.one"
  for space in 12000000 3000000; do
    status=0
    (ulimit -v "$space"; ulimit -s 4000000; "$cli" --threads 8 to-hex "$work/random") >"$work/random.some" \
      2>"$work/err" || status=$?
    check "threads that cannot start ($space KiB): status 0" test "$status" -eq 0
    check "threads that cannot start ($space KiB): the same output" cmp -s "$work/random.one" "$work/random.some"
  done
fi

echo "$passes passed, $failures failed"
[[ $failures -eq 0 ]]
