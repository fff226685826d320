// Codec and command throughput in MB/s of input, beside a memcpy of the same
// input in the same run.
#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "codec/hex_codec.h"
#include "codec/hex_format.h"
#include "codec/hex_kernels.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"

namespace {

using namespace hexlines;

constexpr std::size_t kLineBytes = 64;
constexpr std::size_t kLines = 1'000'000;

std::string RandomBytes(std::size_t size) {
    std::mt19937_64 random(1);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

const std::string& Bytes(std::size_t size) {
    static std::string small = RandomBytes(4 << 10), large = RandomBytes(64 << 20);
    return size == small.size() ? small : large;
}

const std::string& Hex(std::size_t size) {
    static std::string small = StringToHex(Bytes(4 << 10).substr(0, 2 << 10)),
                       large = StringToHex(Bytes(64 << 20).substr(0, 32 << 20));
    return size == small.size() ? small : large;
}

void Memcpy(benchmark::State& state) {
    const std::string& in = Bytes(static_cast<std::size_t>(state.range(0)));
    std::string out(in.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

template <void (*Encode)(const char*, std::size_t, char*)>
void EncodeBench(benchmark::State& state) {
    const std::string& in = Bytes(static_cast<std::size_t>(state.range(0)));
    std::string out(2 * in.size(), '\0');
    for (auto _ : state) {
        Encode(in.data(), in.size(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

template <std::size_t (*Decode)(const char*, std::size_t, char*)>
void DecodeBench(benchmark::State& state) {
    const std::string& in = Hex(static_cast<std::size_t>(state.range(0)));
    std::string out(in.size() / 2, '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(Decode(in.data(), in.size() / 2, out.data()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

std::string AreaText(bool hex) {
    const std::string bytes = RandomBytes(kLines * kLineBytes);
    std::string text;
    text.reserve(kLines * (2 * kLineBytes + 2));
    for (std::size_t i = 0; i < kLines; ++i) {
        std::string line = bytes.substr(i * kLineBytes, kLineBytes);
        if (hex) {
            line = StringToHex(line);
        } else {
            for (char& c : line) c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 0x5F);
        }
        text += line;
        text += "\r\n";
    }
    return text;
}

// Splitting the area's text and copying every line into a new area: the
// floor for any line-by-line command.
void SplitAndCopyLines(benchmark::State& state) {
    const std::string text = AreaText(false);
    std::string out;
    out.reserve(text.size());  // kept across iterations: the loop measures work, not page faults
    for (auto _ : state) {
        out.clear();
        const AreaInputLines lines(text);
        AreaOutputLines output(out);
        for (std::size_t i = 0; i < lines.Count(); ++i) output.Append(lines.Get(i));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

template <bool kToHex>
void CommandBench(benchmark::State& state) {
    const std::string text = AreaText(!kToHex);
    std::string out;
    out.reserve(2 * text.size());
    for (auto _ : state) {
        out.clear();
        const AreaInputLines lines(text);
        AreaOutputLines output(out);
        if constexpr (kToHex) {
            StringLinesToHex(lines, output);
        } else {
            HexLinesToString(lines, 1, output);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Both commands under a format other than plain (the range's HexFormat):
// to-hex writes it, from-hex reads what to-hex wrote the lenient way.
template <bool kToHex>
void FormatBench(benchmark::State& state) {
    const auto format = static_cast<HexFormat>(state.range(0));
    std::string text = AreaText(false);
    if constexpr (!kToHex) {
        std::string hex;
        AreaOutputLines hexLines(hex);
        StringLinesToHex(AreaInputLines(text), hexLines, {format, false});
        text = std::move(hex);
    }
    std::string out;
    out.reserve(6 * text.size());
    for (auto _ : state) {
        out.clear();
        const AreaInputLines lines(text);
        AreaOutputLines output(out);
        if constexpr (kToHex) {
            StringLinesToHex(lines, output, {format, false});
        } else {
            HexLinesToString(lines, 1, output, format);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::string(FormatName(format)));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

constexpr int64_t kSmall = 4 << 10;
constexpr int64_t kLarge = 64 << 20;

BENCHMARK(Memcpy)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(EncodeBench<kernels::EncodeHex>)->Name("Encode/simd")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(EncodeBench<kernels::EncodeHexScalar>)->Name("Encode/scalar")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(DecodeBench<kernels::DecodeHex>)->Name("Decode/simd")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(DecodeBench<kernels::DecodeHexScalar>)->Name("Decode/scalar")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(SplitAndCopyLines)->Unit(benchmark::kMillisecond);
BENCHMARK(CommandBench<true>)->Name("StringLinesToHex/1M_lines")->Unit(benchmark::kMillisecond);
BENCHMARK(CommandBench<false>)->Name("HexLinesToString/1M_lines")->Unit(benchmark::kMillisecond);
BENCHMARK(FormatBench<true>)
    ->Name("StringLinesToHex/1M_lines/format")
    ->DenseRange(static_cast<int>(HexFormat::kSpaced), static_cast<int>(HexFormat::kUrl))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(FormatBench<false>)
    ->Name("HexLinesToString/1M_lines/format")
    ->Arg(static_cast<int>(HexFormat::kSpaced))
    ->Arg(static_cast<int>(HexFormat::kCBytes))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t targets = hwy::SupportedTargets() & HWY_TARGETS;
    benchmark::AddCustomContext("simd_target",
                                hwy::TargetName(targets & -targets));  // the lowest bit is the best
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
