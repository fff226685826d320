// Find across a text area's bytes that finds nothing: 100 MB of 64-byte
// lines, a needle that is not there, with and without Match case, beside
// glibc's memmem on the same bytes (which matches case only).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text_buffer/text_buffer.h"
#include "text_view/byte_search.h"

namespace {

using hexlines::ByteSearch;
using hexlines::TextBuffer;

// Measures full scans of one shared text, built on first use and only read afterwards. Because the
// needle never occurs, each search must cover the whole text, so dividing by its size gives a true
// rate; a needle that matched early would inflate it.
constexpr std::size_t kTextBytes = std::size_t{100} << 20;
// An array rather than a pointer, so that sizeof gives 7 and the memmem call can subtract the NUL
// to get 6.
constexpr char kNeedle[] = "needle";

const TextBuffer& Text() {
    static const TextBuffer buffer = [] {
        std::string text;
        text.reserve(kTextBytes);
        const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 abcdef\r\n";
        while (text.size() + line.size() <= kTextBytes) text += line;
        TextBuffer made;
        made.SetBytes(std::move(text));
        return made;
    }();
    return static_cast<const TextBuffer&>(buffer);
}

void ByteSearchFindsNothing(benchmark::State& state) {
    const TextBuffer& text = Text();
    const ByteSearch search(kNeedle, state.range(0) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(search.Forward(text, 0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.Size()));
}
BENCHMARK(ByteSearchFindsNothing)->ArgName("matchCase")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Starts at the end of the text and ignores case, so its counterpart is the forward run with
// matchCase 0.
void ByteSearchBackwardFindsNothing(benchmark::State& state) {
    const TextBuffer& text = Text();
    const ByteSearch search(kNeedle, false);
    for (auto _ : state) benchmark::DoNotOptimize(search.Backward(text, text.Size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.Size()));
}
BENCHMARK(ByteSearchBackwardFindsNothing)->Unit(benchmark::kMillisecond);

void MemmemFindsNothing(benchmark::State& state) {
    const TextBuffer& text = Text();
    // The buffer may hold its text in several pieces, and memmem needs contiguous bytes, so each
    // is searched alone. A match across two pieces would be missed, which does not matter for an
    // absent needle.
    const std::vector<std::string_view> pieces = text.Pieces();
    for (auto _ : state) {
        for (const std::string_view piece : pieces)
            benchmark::DoNotOptimize(memmem(piece.data(), piece.size(), kNeedle, sizeof kNeedle - 1));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.Size()));
}
BENCHMARK(MemmemFindsNothing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
