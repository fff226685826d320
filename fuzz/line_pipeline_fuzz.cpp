// Any stream converted in blocks on several threads gives what one thread
// gives: the same bytes, and a failure with the same message after the
// same lines, whatever the block size and however the reads are cut; and
// any stream to hex and back is itself.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cli/line_pipeline.h"
#include "codec/errors.h"
#include "commands/line_commands.h"
#include "string_sink.h"

namespace {

using namespace hexlines;

// Aborts rather than using assert, so the check stays in builds that define NDEBUG, and the fuzzer
// records the input as a crash.
void Check(bool condition) {
    if (!condition) std::abort();
}

// What one run gives, kept so that two runs can be compared field by field. failure stays empty
// and linesDone stays 0 unless the run threw a ConversionError.
struct Outcome {
    std::string output;
    std::string failure;
    std::size_t linesDone = 0;
    std::size_t errorLines = 0;
};

// Runs input through ConvertLines once, served in pieces of 1 to 61 bytes drawn from seed, so that
// a line or its break may be cut between two reads. A ConversionError becomes part of the outcome;
// another exception passes on to the caller.
Outcome Convert(std::string_view input, const LineConverterFactory& make, unsigned threads, std::size_t block,
                unsigned seed) {
    std::size_t at = 0;
    const ReadInput read = [&](char* data, std::size_t size) {
        // Unsigned arithmetic wraps, so the same seed gives the same cuts again.
        seed = seed * 1103515245u + 12345u;
        // With 10 bytes left and a drawn size of 41, at most 10 are copied. Once the input is used
        // up the middle bound is 0, so read returns 0 from then on.
        const std::size_t piece = std::min({size, input.size() - at, std::size_t{1} + seed % 61});
        std::copy_n(input.data() + at, piece, data);
        at += piece;
        return piece;
    };
    Outcome outcome;
    testing::StringSink out;
    LinesProgress progress;
    try {
        ConvertLines(read, out, make, threads, block, progress);
    } catch (const ConversionError& error) {
        outcome.failure = error.Message();
        outcome.linesDone = progress.linesDone;
    }
    // Taken after success and failure alike, which is why progress is declared outside the try.
    outcome.errorLines = progress.errorLines;
    outcome.output = std::move(out.text);
    return outcome;
}

LineConverterFactory Command(std::uint8_t choice) {
    const HexFormat format = kHexFormats[choice / 4 % kHexFormats.size()];
    // The remainder picks the conversion; the format, from choice / 4, matters to the last two
    // cases only.
    switch (choice % 4) {
        case 0:
            return [] { return PlainToHexConverter(); };
        case 1:
            return
                [start = static_cast<std::int32_t>(choice / 24) - 2] { return PlainFromHexConverter(start); };
        case 2:
            return [format] {
                return BatchConverter([format](const InputLineList& batch, std::size_t, OutputLineList& out) {
                    StringLinesToHex(batch, out, {format, false});
                    return std::size_t{0};
                });
            };
        default:
            return [format] {
                return BatchConverter([format](const InputLineList& batch, std::size_t, OutputLineList& out) {
                    return HexLinesToString(batch, 1, out, format);
                });
            };
    }
}

// The default style goes through the plain converter, the others through a batch converter, so the
// round trip below covers both kinds.
LineConverterFactory ToHex(HexStyle style) {
    if (style == HexStyle{}) return [] { return PlainToHexConverter(); };
    return [style] {
        return BatchConverter([style](const InputLineList& batch, std::size_t, OutputLineList& out) {
            StringLinesToHex(batch, out, style);
            return std::size_t{0};
        });
    };
}

LineConverterFactory FromHex(HexFormat format) {
    if (format == HexFormat::kPlain) return [] { return PlainFromHexConverter(1); };
    return [format] {
        return BatchConverter([format](const InputLineList& batch, std::size_t, OutputLineList& out) {
            return HexLinesToString(batch, 1, out, format);
        });
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Three bytes are settings; the stream behind them may be empty.
    if (size < 3) return 0;
    const LineConverterFactory make = Command(data[0]);
    // 2 to 5 threads, and below blocks of 1 to 64 bytes, small enough for short inputs to span
    // several.
    const unsigned threads = 2 + data[1] % 4;
    const std::size_t block = 1 + data[2] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data + 3), size - 3);
    // The single-threaded run is the reference. The two runs have the same block size but seed
    // their reads from different bytes, so the cuts may differ as well as the threads.
    const Outcome one = Convert(stream, make, 1, block, data[1]);
    const Outcome many = Convert(stream, make, threads, block, data[2]);
    Check(many.output == one.output);
    Check(many.failure == one.failure);
    Check(many.linesDone == one.linesDone);
    Check(!one.failure.empty() || many.errorLines == one.errorLines);  // a failure ends the count
    // Any bytes to hex and back are those bytes, breaks and all, in every
    // format (Plain reads upper-case digits only).
    const HexStyle style{kHexFormats[data[0] % kHexFormats.size()], (data[0] & 0x80) != 0};
    // This swap also sends the way back through HexLinesToString instead of PlainFromHexConverter.
    const HexFormat reading = style == HexStyle{HexFormat::kPlain, true} ? HexFormat::kSpaced : style.format;
    const Outcome hex = Convert(stream, ToHex(style), threads, block, data[1]);
    const Outcome back = Convert(hex.output, FromHex(reading), threads, block, data[2]);
    Check(back.failure.empty() && back.errorLines == 0 && back.output == stream);
    return 0;
}
