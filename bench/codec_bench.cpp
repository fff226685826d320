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
#include "commands/stream_commands.h"
#include "commands/text_area.h"

namespace {

using namespace hexlines;

constexpr std::size_t kLineBytes = 64;
constexpr std::size_t kLines = 1'000'000;

// The seed is fixed, so each run measures the same bytes. One 64-bit draw is made for each byte
// and only its low eight bits are kept.
std::string RandomBytes(std::size_t size) {
    std::mt19937_64 random(1);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Just two inputs exist, 4 KiB and 64 MiB, and a size other than the small one gets the large.
// Both are made on the first call, so callers fetch their input before the timed loop.
const std::string& Bytes(std::size_t size) {
    static std::string small = RandomBytes(4 << 10), large = RandomBytes(64 << 20);
    return size == small.size() ? small : large;
}

// The size asked for counts hex digits, not the bytes they stand for: 2 KiB of bytes make the 4
// KiB input, 32 MiB the 64 MiB one. Encoders and decoders thus read inputs of equal length.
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
        // Makes the copied bytes count as used; otherwise the compiler could drop the copy, since
        // nothing reads it.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// The kernel is a template argument, so the SIMD and the scalar one run through the same loop and
// differ in nothing else. The output holds two digits for each input byte.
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
        // The kernel is told the number of bytes to make, half the number of digits. The rate
        // below still counts digits read, so 4 KiB of input is 2 KiB written.
        benchmark::DoNotOptimize(Decode(in.data(), in.size() / 2, out.data()));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// 10^6 short lines as `hexlines-cli` streams them: 1 to 4 printable bytes,
// or their upper-case hex, each line ended by a LF.
const std::string& ShortLines(bool hex) {
    static const auto make = [](bool asHex) {
        // The generator starts anew from the same seed in each call, so the hex text holds the
        // very lines of the plain one, encoded.
        std::mt19937_64 random(2);
        std::string lines;
        for (std::size_t i = 0; i < kLines; ++i) {
            std::string line(1 + random() % 4, '\0');
            // Gives '!' to '~' (0x21 to 0x7E): no space, CR or LF can turn up inside a line and
            // change the line count.
            for (char& c : line) c = static_cast<char>('!' + random() % 94);
            lines += asHex ? StringToHex(line) : line;
            lines += '\n';
        }
        return lines;
    };
    static const std::string text = make(false), hexText = make(true);
    return hex ? hexText : text;
}

// Takes what a stream writes and forgets it.
class DiscardingSink final : public ByteSink {
public:
    // The room grows and never shrinks, so once the largest request has come the sink allocates no
    // more and the stream's own work is what gets timed. A later, larger request may move the room
    // and end earlier pointers.
    char* Room(std::size_t size) override {
        if (room_.size() < size) room_.resize(size);
        return room_.data();
    }
    void Commit(const char* end) override { benchmark::DoNotOptimize(end); }
    void Write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }

private:
    std::string room_;
};

// The stream commands over 10^6 short lines in 1 MiB blocks, on one SIMD
// target.
void StreamBench(benchmark::State& state, bool toHex, std::int64_t target) {
    const std::string& in = ShortLines(!toHex);
    constexpr std::size_t kBlock = 1 << 20;
    // This choice of target holds for the whole process, not for this benchmark alone; the call
    // with 0 after the loop gives the normal choice back to whatever runs next.
    hwy::SetSupportedTargetsForTest(target);
    DiscardingSink sink;
    std::string out(StreamToHex::MostOutput(kBlock) + StreamToHex::kMostFinish, '\0');
    for (auto _ : state) {
        // Both are made anew in each pass, so no state left from the end of the input reaches the
        // next pass.
        StreamToHex encoder;
        StreamFromHex decoder(1);
        for (std::size_t at = 0; at < in.size(); at += kBlock) {
            // Blocks are cut by size alone, so a line may begin in one and end in the next. substr
            // shortens the last block to what is left.
            const std::string_view block = std::string_view(in).substr(at, kBlock);
            if (toHex) {
                benchmark::DoNotOptimize(encoder.Feed(block, out.data()));
            } else {
                decoder.Feed(block, sink);
            }
        }
        if (!toHex) decoder.Finish(sink);
    }
    hwy::SetSupportedTargetsForTest(0);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(in.size()));
}

// The targets are known only at run time, so the macros below can't list them. Initializing this
// constant registers the benchmarks before main runs, in time for the command line's filter; its
// value has no other use.
const bool kStreamBenchmarks = [] {
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        for (const bool toHex : {true, false}) {
            const std::string name = std::string(toHex ? "StreamToHex/" : "StreamFromHex/") +
                                     hwy::TargetName(target) + "/1M_short_lines";
            benchmark::RegisterBenchmark(name.c_str(), StreamBench, toHex, target);
        }
    }
    return true;
}();

std::string AreaText(bool hex) {
    const std::string bytes = RandomBytes(kLines * kLineBytes);
    std::string text;
    // Sized for the longer, hex form, so neither kind of text reallocates while it grows.
    text.reserve(kLines * (2 * kLineBytes + 2));
    for (std::size_t i = 0; i < kLines; ++i) {
        std::string line = bytes.substr(i * kLineBytes, kLineBytes);
        if (hex) {
            line = StringToHex(line);
        } else {
            // Folds a byte into 0x20 to 0x7E: 0xFF is 255, 255 % 95 is 65, and 0x20 + 65 is 'a'.
            // No CR or LF can come out, so each line stays one row.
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
    // A copy is exactly as long as its line, so the bytes of the lines are bound enough for the
    // result.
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
    // The input is of the kind the command reads: text for to-hex, hex for from-hex. For from-hex
    // in a format other than plain it is replaced below.
    std::string text = AreaText(!kToHex);
    if (!kToHex && format != HexFormat::kPlain) {
        // What to-hex writes in the format, read back the lenient way.
        JobControl control;
        // The area text and its lines are temporaries that last to the end of this statement, past
        // the conversion that reads them.
        text = ConvertAreaLines(
                   AreaInputLines(AreaText(false)),
                   [format](const InputLineList& input, OutputLineList& output) {
                       StringLinesToHex(input, output, {format, false});
                   },
                   [format](std::size_t lines, std::size_t bytes) {
                       return FormattedHexLinesSize(lines, bytes, {format, false});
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
            [format](std::size_t lines, std::size_t bytes) {
                return FormattedHexLinesSize(lines, bytes, {format, false});
            });
    } else {
        // The bound allows for the worst case, where each line fails and is kept whole behind an
        // error prefix.
        RunOnAreaLines(
            state, text,
            [format](const InputLineList& input, OutputLineList& output) {
                HexLinesToString(input, 1, output, format);
            },
            [](std::size_t lines, std::size_t bytes) { return bytes + lines * kErrorLinePrefix.size(); });
    }
}

// These two must match the sizes built in Bytes and Hex: another small size would quietly be given
// the 64 MiB input.
constexpr int64_t kSmall = 4 << 10;
constexpr int64_t kLarge = 64 << 20;

BENCHMARK(Memcpy)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(EncodeBench<kernels::EncodeHex>)->Name("Encode/simd")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(EncodeBench<kernels::EncodeHexScalar>)->Name("Encode/scalar")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(DecodeBench<kernels::DecodeHex>)->Name("Decode/simd")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(DecodeBench<kernels::DecodeHexScalar>)->Name("Decode/scalar")->Arg(kSmall)->Arg(kLarge);
BENCHMARK(CopyLines)->Name("CopyLines/1M_lines")->Unit(benchmark::kMillisecond);
// DenseRange runs each value from kPlain to kDump, so the order of the enum decides which formats
// are measured.
BENCHMARK(CommandBench<true>)
    ->Name("StringLinesToHex/1M_lines")
    ->DenseRange(static_cast<int>(HexFormat::kPlain), static_cast<int>(HexFormat::kDump))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CommandBench<false>)
    ->Name("HexLinesToString/1M_lines")
    ->Arg(static_cast<int>(HexFormat::kPlain))
    ->Arg(static_cast<int>(HexFormat::kSpaced))
    ->Arg(static_cast<int>(HexFormat::kCBytes))
    ->Arg(static_cast<int>(HexFormat::kDump))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Keeps the targets that this CPU has and that were also compiled in.
    const std::int64_t targets = hwy::SupportedTargets() & HWY_TARGETS;
    // x & -x leaves the lowest set bit alone: 1100 in binary gives 0100.
    benchmark::AddCustomContext("simd_target",
                                hwy::TargetName(targets & -targets));  // the lowest bit is the best
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows; one left over, such as a misspelt one, ends the
    // run before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
