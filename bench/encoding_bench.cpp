// What choosing a code page costs: making its tables (once per code page in
// a run), and rewriting a text area's bytes from one code page to another,
// beside a plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "encoding/code_page.h"

namespace {

using namespace hexlines;

constexpr std::size_t kLines = 1'000'000;

// 10^6 lines of 16 Hangul syllables (48 bytes of UTF-8), or of 48 ASCII bytes.
std::string Text(bool hangul) {
    std::string line;
    for (int i = 0; i < 16; ++i) line += hangul ? "\xED\x95\x9C" : "abc";
    line += "\r\n";
    std::string text;
    text.reserve(kLines * line.size());
    for (std::size_t i = 0; i < kLines; ++i) text += line;
    return text;
}

void BM_MakeTables(benchmark::State& state, const char* name) {
    for (auto _ : state) benchmark::DoNotOptimize(CodePage(name));
}
BENCHMARK_CAPTURE(BM_MakeTables, cp949, "949")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MakeTables, cp1252, "1252")->Unit(benchmark::kMillisecond);

void BM_Copy(benchmark::State& state) {
    const std::string text = Text(state.range(0) != 0);
    std::string out(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), text.data(), text.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Copy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Utf8To949(benchmark::State& state) {
    const CodePage utf8("UTF-8"), cp949("949");
    const std::string text = Text(state.range(0) != 0);
    std::string out;
    for (auto _ : state) benchmark::DoNotOptimize(Transcode(utf8, cp949, text, out, InvalidBytes::kKeep));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Utf8To949)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
