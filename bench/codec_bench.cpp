// Codec and command throughput in MB/s of input, beside a memcpy of the same
// input in the same run; the commands as the window runs them.
#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "area_lines.h"
#include "codec/hex_codec.h"
#include "codec/hex_format.h"
#include "codec/hex_kernels.h"
#include "commands/area_conversion.h"
#include "commands/job_control.h"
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

// 10^6 lines of 1 to 4 bytes' upper-case hex, each ended by a LF, as
// `hexlines-cli from-hex` meets them in a stream of short lines.
const std::string& ShortHexLines() {
    static const std::string text = [] {
        std::mt19937_64 random(2);
        std::string lines;
        for (std::size_t i = 0; i < kLines; ++i) {
            lines += StringToHex(RandomBytes(1 + random() % 4).substr(0, 1 + random() % 4));
            lines += '\n';
        }
        return lines;
    }();
    return text;
}

template <kernels::DecodedLines (*Decode)(const char*, std::size_t, char*)>
void DecodeLinesBench(benchmark::State& state) {
    const std::string& in = ShortHexLines();
    std::string out(in.size(), '\0');
    for (auto _ : state) {
        // Each form from where the last one stopped, as a stream's reader does.
        for (std::size_t read = 0; read < in.size();) {
            const kernels::DecodedLines decoded =
                Decode(in.data() + read, in.size() - read, out.data() + read);
            read += decoded.read;
            if (decoded.read == 0)
                read +=
                    kernels::DecodeHexLinesScalar(in.data() + read, in.size() - read, out.data() + read).read;
        }
        benchmark::DoNotOptimize(out.data());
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

// A command over an area's lines as the window runs it on a click, on one
// core: the lines read from the rows the area holds (indexed once, when the
// text came), every result written with its CR LF into a new indexed text.
void RunOnAreaLines(benchmark::State& state, const std::string& text, const LineCommand& command,
                    const MostResult& most) {
    const AreaInputLines lines(text);
    for (auto _ : state) {
        JobControl control;
        AreaConversion result = ConvertAreaLines(lines, command, most, text.size(), 1, control);
        benchmark::DoNotOptimize(result.text.bytes.data());
        state.PauseTiming();  // its pages go back outside the measure
        result = AreaConversion();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Every line copied as it is: the floor for any line-by-line command.
void CopyLines(benchmark::State& state) {
    RunOnAreaLines(
        state, AreaText(false),
        [](const InputLineList& input, OutputLineList& output) {
            for (std::size_t i = 0; i < input.Count(); ++i) output.Append(input.Get(i));
        },
        [](std::size_t, std::size_t bytes) { return bytes; });
}

template <bool kToHex>
void CommandBench(benchmark::State& state) {
    const auto format = static_cast<HexFormat>(state.range(0));
    std::string text = AreaText(!kToHex);
    if (!kToHex && format != HexFormat::kPlain) {
        // What to-hex writes in the format, read back the lenient way.
        JobControl control;
        text = ConvertAreaLines(
                   AreaInputLines(AreaText(false)),
                   [format](const InputLineList& input, OutputLineList& output) {
                       StringLinesToHex(input, output, {format, false});
                   },
                   [format](std::size_t, std::size_t bytes) {
                       return FormattedHexSize(bytes, {format, false});
                   },
                   text.size(), 1, control)
                   .text.bytes;
    }
    if (format != HexFormat::kPlain) state.SetLabel(std::string(FormatName(format)));
    if constexpr (kToHex) {
        RunOnAreaLines(
            state, text,
            [format](const InputLineList& input, OutputLineList& output) {
                StringLinesToHex(input, output, {format, false});
            },
            [format](std::size_t, std::size_t bytes) {
                return FormattedHexSize(bytes, {format, false});
            });
    } else {
        RunOnAreaLines(
            state, text,
            [format](const InputLineList& input, OutputLineList& output) {
                HexLinesToString(input, 1, output, format);
            },
            [](std::size_t lines, std::size_t bytes) { return bytes + lines * kErrorLinePrefix.size(); });
    }
}

constexpr int64_t kSmall = 4 << 10;
constexpr int64_t kLarge = 64 << 20;

BENCHMARK(Memcpy)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(EncodeBench<kernels::EncodeHex>)->Name("Encode/simd")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(EncodeBench<kernels::EncodeHexScalar>)->Name("Encode/scalar")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(DecodeBench<kernels::DecodeHex>)->Name("Decode/simd")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(DecodeBench<kernels::DecodeHexScalar>)->Name("Decode/scalar")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(DecodeLinesBench<kernels::DecodeHexLines>)->Name("DecodeLines/simd/1M_short_lines");
BENCHMARK(DecodeLinesBench<kernels::DecodeHexLinesScalar>)->Name("DecodeLines/scalar/1M_short_lines");
BENCHMARK(CopyLines)->Name("CopyLines/1M_lines")->Unit(benchmark::kMillisecond);
BENCHMARK(CommandBench<true>)
    ->Name("StringLinesToHex/1M_lines")
    ->DenseRange(static_cast<int>(HexFormat::kPlain), static_cast<int>(HexFormat::kUrl))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CommandBench<false>)
    ->Name("HexLinesToString/1M_lines")
    ->Arg(static_cast<int>(HexFormat::kPlain))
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
