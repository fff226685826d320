// Find across a text area's bytes, side by side: the present search, the
// search as it was before Two-Way bounded it (byte_search_before.cpp), and
// glibc's memmem on the same bytes (which matches case only).
//
// - FindsNothing: 100 MB of 64-byte lines, a needle that is not there.
// - Zeros: a needle that is all but one byte "0" digits in a text of
//   HEXLINES_ZEROS_MB (default 200) megabytes of "0" digits, no match.
// - LongNeedle: a needle of 1,001 letters ('a' but for a 'b' in the
//   middle) in a row of 40 MB of 'a', no match.
// - DoubleByteRow (the present search only, as Find runs it): 100 MB of a
//   949 character whose second byte is an 'A', the needle "A": a match
//   inside a character at every second byte, none that counts.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// for medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_search_before.h"
#include "text_buffer/text_buffer.h"
#include "text_view/byte_search.h"
#include "text_view/edit_session.h"

namespace {

using hexlines::ByteSearch;
using hexlines::TextBuffer;

constexpr std::size_t kMegabyte = std::size_t{1} << 20;

TextBuffer MadeBuffer(std::string text) {
    TextBuffer made;
    made.SetBytes(std::move(text));
    return made;
}

const TextBuffer& Lines() {
    static const TextBuffer buffer = [] {
        std::string text;
        text.reserve(100 * kMegabyte);
        const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 abcdef\r\n";
        while (text.size() + line.size() <= 100 * kMegabyte) text += line;
        return MadeBuffer(std::move(text));
    }();
    return buffer;
}

const TextBuffer& Zeros() {
    static const TextBuffer buffer = [] {
        const char* megabytes = std::getenv("HEXLINES_ZEROS_MB");
        const std::size_t size =
            (megabytes != nullptr ? std::strtoull(megabytes, nullptr, 10) : 200) * kMegabyte;
        return MadeBuffer(std::string(size, '0'));
    }();
    return buffer;
}

const TextBuffer& LongRow() {
    static const TextBuffer buffer = MadeBuffer(std::string(40 * kMegabyte, 'a'));
    return buffer;
}

const std::string kZerosNeedle = "00000000000000FF0000000000000000";
const std::string kLongNeedle = std::string(500, 'a') + "b" + std::string(500, 'a');

const TextBuffer& TextOf(int which) {
    switch (which) {
        case 0:
            return Lines();
        case 1:
            return Zeros();
        default:
            return LongRow();
    }
}
std::string NeedleOf(int which) {
    switch (which) {
        case 0:
            return "needle";
        case 1:
            return kZerosNeedle;
        default:
            return kLongNeedle;
    }
}

void Report(benchmark::State& state, const TextBuffer& text) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.Size()));
}

// Arguments: the text (0 lines, 1 zeros, 2 long row) and Match case.
void Present(benchmark::State& state) {
    const TextBuffer& text = TextOf(static_cast<int>(state.range(0)));
    const ByteSearch search(NeedleOf(static_cast<int>(state.range(0))), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(search.Forward(text, 0));
    Report(state, text);
}

void Before(benchmark::State& state) {
    const TextBuffer& text = TextOf(static_cast<int>(state.range(0)));
    const hexlines::before::ByteSearch search(NeedleOf(static_cast<int>(state.range(0))),
                                              state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(search.Forward(text, 0));
    Report(state, text);
}

void Memmem(benchmark::State& state) {
    const TextBuffer& text = TextOf(static_cast<int>(state.range(0)));
    const std::string needle = NeedleOf(static_cast<int>(state.range(0)));
    const std::vector<std::string_view> pieces = text.Pieces();
    for (auto _ : state) {
        for (const std::string_view piece : pieces)
            benchmark::DoNotOptimize(memmem(piece.data(), piece.size(), needle.data(), needle.size()));
    }
    Report(state, text);
}

void PresentBackward(benchmark::State& state) {
    const TextBuffer& text = TextOf(static_cast<int>(state.range(0)));
    const ByteSearch search(NeedleOf(static_cast<int>(state.range(0))), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(search.Backward(text, text.Size()));
    Report(state, text);
}

void BeforeBackward(benchmark::State& state) {
    const TextBuffer& text = TextOf(static_cast<int>(state.range(0)));
    const hexlines::before::ByteSearch search(NeedleOf(static_cast<int>(state.range(0))),
                                              state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(search.Backward(text, text.Size()));
    Report(state, text);
}

void Typical(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"text", "matchCase"})->Unit(benchmark::kMillisecond)->Args({0, 1})->Args({0, 0});
}
// The texts that defeat the filter, as Find searches them (case not
// matched): a run takes seconds before.
void Hard(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"text", "matchCase"})->Unit(benchmark::kMillisecond)->Args({1, 0})->Args({2, 0});
    benchmark->Iterations(1);
}
BENCHMARK(Present)->Apply(Typical);
BENCHMARK(Before)->Apply(Typical);
BENCHMARK(Memmem)->Apply(Typical);
BENCHMARK(PresentBackward)->Apply(Typical);
BENCHMARK(BeforeBackward)->Apply(Typical);
BENCHMARK(Present)->Apply(Hard);
BENCHMARK(Before)->Apply(Hard);
BENCHMARK(Memmem)->Apply(Hard);
BENCHMARK(PresentBackward)->Apply(Hard);
BENCHMARK(BeforeBackward)->Apply(Hard);

class UnitCells final : public hexlines::CellMetrics {
public:
    hexlines::Fixed CellWidth() const override { return 64; }
    hexlines::Fixed CharacterWidth(char32_t) const override { return 64; }
    hexlines::Fixed MarkWidth(hexlines::CellKind, unsigned char) const override { return 64; }
};

// Find as the window runs it (character starts included), forward.
void DoubleByteRow(benchmark::State& state) {
    UnitCells cells;
    hexlines::EditSession session(std::make_shared<const hexlines::CodePage>("949"), cells);
    std::string row;
    row.reserve(100 * kMegabyte);
    while (row.size() < 100 * kMegabyte) row += "\x81\x41";
    session.SetBytes(std::move(row));
    for (auto _ : state) benchmark::DoNotOptimize(session.FindMatch("A", true, true, 0, {}));
    Report(state, session.Buffer());
}
BENCHMARK(DoubleByteRow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
