#!/usr/bin/env bash
# Builds the release benchmarks and runs them all: the codec and commands
# (Google Benchmark, medians of 5), hexlines-cli against xxd and basenc, and
# the window offscreen. Installs what it needs on Debian 12.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
"$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${GUI_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHEXLINES_BUILD_BENCH=ON -DHEXLINES_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"

echo "== codec and commands"
"$build/bench/codec_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== code pages"
"$build/bench/encoding_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== Find, beside memmem and the search before (a few minutes: the search before takes seconds a run)"
"$build/bench/search_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
echo "== hexlines-cli against xxd and basenc"
"$root/bench/cli_vs_tools.sh" "$build/src/cli/hexlines-cli"
echo "== the window, offscreen"
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.text.font.db=false" "$build/bench/window_bench"
echo "== the same window without huge pages for large allocations, 10^6 lines"
for command in to-hex from-hex; do
  QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.text.font.db=false" "$build/bench/window_bench_small_pages" 1000000 "$command" | tail -1
done
echo "== a conversion with and without a screen reader listening (X display, accessibility bus)"
"$root/bench/screen_reader_cost.sh" "$build/bench/window_bench"
