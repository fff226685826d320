#!/usr/bin/env bash
# What a listening screen reader costs a conversion: window_bench on an X
# display, once with a listener registered on the accessibility bus as Orca
# registers, once without, each in a desktop session of its own.
# Usage: bench/screen_reader_cost.sh WINDOW_BENCH [LINES]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:?path to window_bench}
lines=${2:-1000000}
session="$root/tests/ui/desktop_session.sh"
echo "-- without a screen reader"
bash "$session" "$bench" screen-reader "$lines" 2>/dev/null
echo "-- with a screen reader listening"
# The listener's output (every text the program sends) is dropped; its
# stdin stays open until the benchmark is done.
bash "$session" bash -c '
  sleep infinity | /usr/bin/python3 "$0" >/dev/null &
  HEXLINES_EXPECT_SCREEN_READER=1 "$1" screen-reader "$2"' \
  "$root/tests/ui/screen_reader_listener.py" "$bench" "$lines" 2>/dev/null
