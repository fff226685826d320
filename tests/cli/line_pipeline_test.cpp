// Blocks converted on several threads come out as one thread gives them:
// the same bytes, and a failure at the same line after the same lines.
#include "cli/line_pipeline.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "codec/errors.h"
#include "commands/line_commands.h"
#include "string_sink.h"

namespace {

using namespace hexlines;
using hexlines::testing::StringSink;

// What a run of Convert gave, whether it reached the end or was stopped; an empty `failure` means
// that it reached the end.
struct Outcome {
    std::string output;
    std::string failure;  // the message of what stopped it, if anything did
    // Lines finished before the end or the stop, so the line that stopped a run is number
    // linesDone + 1.
    std::size_t linesDone = 0;
    std::size_t lineBytes = 0;
    std::size_t errorLines = 0;
};

// Reads `input` in pieces of 1 to 97 bytes, failing after `failAfter` of
// its bytes if that is less than its size.
Outcome Convert(const std::string& input, const LineConverterFactory& make, unsigned threads,
                std::size_t block, std::size_t failAfter = std::string::npos) {
    // Seeded from the arguments (3 threads and block 64 give 3064), so the pieces differ between
    // settings while a failing run can be repeated exactly.
    std::mt19937 pieces(threads * 1000 + static_cast<unsigned>(block));
    std::size_t at = 0;
    const ReadInput read = [&](char* data, std::size_t size) -> std::size_t {
        // Checked before anything is copied: with failAfter 0 the very first read throws. The
        // default is the largest size_t, which no input reaches.
        if (at >= failAfter) throw std::runtime_error("cannot read");
        // The smallest limit wins: the room offered, what is left of the input, a random 1 to 97,
        // and what may still be read before the failure. At the end of the input the second is 0,
        // and returning 0 tells the reader's caller that there is no more.
        const std::size_t piece =
            std::min({size, input.size() - at, std::size_t{1} + pieces() % 97, failAfter - at});
        std::copy_n(input.data() + at, piece, data);
        at += piece;
        return piece;
    };
    Outcome run;
    // The sink and the progress live outside the try block, so what was written and counted before
    // an exception can still be compared.
    StringSink sink;
    LinesProgress progress;
    try {
        ConvertLines(read, sink, make, threads, block, progress);
    } catch (const ConversionError& error) {
        // Both kinds of failure end up as text in one field; an exception of another type leaves
        // Convert and fails the test.
        run.failure = error.Message();
    } catch (const std::runtime_error& error) {
        run.failure = error.what();
    }
    run.output = sink.text;
    run.linesDone = progress.linesDone;
    run.lineBytes = progress.lineBytes;
    run.errorLines = progress.errorLines;
    return run;
}

// `one` is the single-threaded run taken as the measure. Output and failure have to agree in both
// cases. After a stop only the finished lines are compared besides; the numbers of error lines are
// compared just for runs that reached the end.
void ExpectSameRun(const Outcome& one, const Outcome& many, const std::string& what) {
    EXPECT_EQ(many.output, one.output) << what;
    EXPECT_EQ(many.failure, one.failure) << what;
    if (!one.failure.empty()) {
        EXPECT_EQ(many.linesDone, one.linesDone) << what;
    } else {
        EXPECT_EQ(std::pair(many.linesDone, many.errorLines), std::pair(one.linesDone, one.errorLines))
            << what;
    }
}

std::string RandomHexLines(std::mt19937& random, std::size_t lines) {
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        // One line in five is long, 200 to 599 pairs or 400 to 1198 digits, and spans several of
        // the smaller blocks; the others have 0 to 11 pairs, so some are empty.
        const std::size_t pairs = random() % 5 == 0 ? 200 + random() % 400 : random() % 12;
        for (std::size_t p = 0; p < pairs; ++p) {
            text += "0123456789ABCDEF"[random() % 16];
            text += "0123456789ABCDEF"[random() % 16];
        }
        if (random() % 9 == 0) text += "xyz";  // an error line
        // CR LF and LF are mixed, so a block can also end between a CR and its LF.
        text += random() % 4 == 0 ? "\r\n" : "\n";
    }
    return text;
}

TEST(LinePipeline, EveryCommandGivesWhatOneThreadGives) {
    std::mt19937 random(3);
    const std::string hex = RandomHexLines(random, 400);
    std::string bytes;
    // One byte in seven is made an LF, which keeps lines short; the others are the low eight bits
    // of a random number and may be CR or LF as well.
    for (int i = 0; i < 20'000; ++i) bytes += static_cast<char>(random() % 7 == 0 ? '\n' : random());
    const struct Case {
        const char* name;
        // A reference to one of the two texts above, which outlive the table, so the cases share
        // them without copies.
        const std::string& input;
        LineConverterFactory make;
    } cases[] = {
        {"plain to-hex", bytes, [] { return PlainToHexConverter(); }},
        {"plain from-hex", hex, [] { return PlainFromHexConverter(1); }},
        {"plain from-hex from 3", hex, [] { return PlainFromHexConverter(3); }},
        {"spaced to-hex", bytes,
         [] {
             return BatchConverter([](const InputLineList& batch, std::size_t, OutputLineList& out) {
                 // The second value of the style asks for lower-case digits. The lambda's result
                 // is the number of error lines in the batch, which is 0 here because to-hex takes
                 // any bytes.
                 StringLinesToHex(batch, out, {HexFormat::kSpaced, true});
                 return std::size_t{0};
             });
         }},
        {"colons from-hex", hex,
         [] {
             return BatchConverter([](const InputLineList& batch, std::size_t, OutputLineList& out) {
                 return HexLinesToString(batch, 1, out, HexFormat::kColons);
             });
         }},
    };
    for (const Case& c : cases) {
        // The measure for this case; the loops below hold 12 runs against it, four block sizes by
        // three thread counts.
        const Outcome one = Convert(c.input, c.make, 1, 64);
        // Two empty outputs would agree and prove nothing.
        ASSERT_FALSE(one.output.empty()) << c.name;
        // Blocks shorter than many lines (a line across several blocks
        // on one converter), of a few lines, of more than the input.
        for (const std::size_t block :
             {std::size_t{7}, std::size_t{64}, std::size_t{1000}, std::size_t{1 << 20}})
            for (const unsigned threads : {2u, 3u, 8u})
                ExpectSameRun(one, Convert(c.input, c.make, threads, block),
                              std::string(c.name) + ", block " + std::to_string(block) + ", " +
                                  std::to_string(threads) + " threads");
    }
}

// Random bytes with every kind of break: LF, CR LF, a lone CR (in a line,
// at its end, at the very end), CR CR LF, and no break after the last line.
std::string RandomBytesWithBreaks(std::mt19937& random, std::size_t size) {
    // `size` is the least length: a CR CR LF added one byte short of it makes the result two bytes
    // longer.
    std::string bytes;
    while (bytes.size() < size) {
        switch (random() % 9) {
            case 0:
                bytes += '\n';
                break;
            case 1:
                bytes += "\r\n";
                break;
            case 2:
                bytes += '\r';
                break;
            case 3:
                bytes += "\r\r\n";
                break;
            default:
                // Five times in nine a random byte, which can be a CR or LF too and join its
                // neighbours into further kinds of break.
                bytes += static_cast<char>(random());
                break;
        }
    }
    return bytes;
}

LineConverterFactory ToHexIn(HexStyle style) {
    // The default style has a converter of its own; the others, lower-case plain among them, go
    // through batches.
    if (style == HexStyle{}) return [] { return PlainToHexConverter(); };
    // Both lambdas hold the style by value, because the factory is called after this function has
    // returned and a reference would dangle.
    return [style] {
        return BatchConverter([style](const InputLineList& batch, std::size_t, OutputLineList& out) {
            StringLinesToHex(batch, out, style);
            return std::size_t{0};
        });
    };
}

LineConverterFactory FromHexIn(HexFormat format) {
    // Split in the same way as ToHexIn: plain has its own converter, the other formats go through
    // batches. The 1 in both branches starts reading at the first character of a line.
    if (format == HexFormat::kPlain) return [] { return PlainFromHexConverter(1); };
    return [format] {
        return BatchConverter([format](const InputLineList& batch, std::size_t, OutputLineList& out) {
            return HexLinesToString(batch, 1, out, format);
        });
    };
}

// A break goes through as a break, but a CR that belongs to no break is a byte of its line: "ab\r"
// becomes 61620D in plain and comes back whole, and CR CR LF becomes 0D followed by CR LF.
TEST(LinePipeline, ToHexThenFromHexGivesBackEveryByteAndBreak) {
    std::mt19937 random(17);
    // Edge cases by hand: nothing at all, only a break, a lone CR, and last lines with and without
    // a break.
    std::vector<std::string> inputs = {"", "\n", "\r\n", "\r", "a", "ab\r", "ab\r\n\n", "\n\nab"};
    for (int i = 0; i < 6; ++i) inputs.push_back(RandomBytesWithBreaks(random, 3000 + random() % 64));
    for (const HexFormat format : kHexFormats) {
        for (const bool lowerCase : {false, true}) {
            const HexStyle style{format, lowerCase};
            for (const std::string& bytes : inputs) {
                for (const unsigned threads : {1u, 3u}) {
                    for (const std::size_t block : {std::size_t{16}, std::size_t{500}}) {
                        const std::string what =
                            std::string(FormatName(format)) + (lowerCase ? " lower" : "") + ", " +
                            std::to_string(bytes.size()) + " bytes, " + std::to_string(threads) +
                            " threads, block " + std::to_string(block);
                        const Outcome hex = Convert(bytes, ToHexIn(style), threads, block);
                        // Plain reads upper-case digits only; the lenient formats read both.
                        const HexFormat reading =
                            style == HexStyle{HexFormat::kPlain, true} ? HexFormat::kSpaced : format;
                        const Outcome back = Convert(hex.output, FromHexIn(reading), threads, block);
                        // A failure or an error line is looked for first, since it explains a
                        // difference in the output. ASSERT ends the test at the first bad
                        // combination, which `what` names.
                        ASSERT_EQ(back.failure, "") << what;
                        ASSERT_EQ(back.errorLines, 0u) << what;
                        ASSERT_EQ(back.output, bytes) << what;
                    }
                }
            }
        }
    }
}

TEST(LinePipeline, ErrorLinesAreCountedOnEveryThreadCount) {
    // Seven lines, the last without a break. The 300 digits before the G make that line cross
    // blocks of 5, 16 and 64 bytes.
    const std::string text = "4142\nzz\r\n41 42\n\n" + std::string(300, 'A') + "G\n6a\n43";
    for (const HexFormat format : {HexFormat::kPlain, HexFormat::kSpaced}) {
        const Outcome one = Convert(text, FromHexIn(format), 1, 16);
        // Plain refuses zz, "41 42", the line ending in G, and 6a with its lower-case digit;
        // spaced accepts the blank and the lower case, which leaves two.
        EXPECT_EQ(one.errorLines, format == HexFormat::kPlain ? 4u : 2u);
        for (const unsigned threads : {2u, 4u})
            for (const std::size_t block : {std::size_t{5}, std::size_t{64}})
                ExpectSameRun(one, Convert(text, FromHexIn(format), threads, block),
                              FormatName(format).data());
    }
}

TEST(LinePipeline, TheFirstFailingLineStopsTheRunAfterEveryLineBeforeIt) {
    // '41x2' (its pair 'x2') stops plain "Hex -> String"; which block it falls in, and
    // whether a line across blocks or a last line without LF holds it,
    // must not change what is written or the line it is numbered as.
    const std::string good = "4142\n43\r\n\n";
    const std::string lines = good + good + good + good;  // 12 lines
    const struct Case {
        const char* name;
        std::string input;
        // Counted from 1: after the 12 lines of `lines` the bad line is number 13, or 14 with a
        // long line between. In the long line itself 300 digits are 150 whole pairs, so x2 still
        // falls on a pair of its own.
        std::size_t failingLine;
    } cases[] = {
        {"first line", "41x2\n" + lines, 1},
        {"in the middle", lines + "41x2\n" + lines, 13},
        {"after a long line", lines + std::string(300, 'A') + "\n41x2\n" + lines, 14},
        {"a long line itself", lines + std::string(300, 'A') + "41x2" + std::string(300, 'B') + "\n" + lines,
         13},
        {"the last line, without LF", lines + lines + "41x2", 25},
    };
    const LineConverterFactory make = [] { return PlainFromHexConverter(1); };
    for (const Case& c : cases) {
        const Outcome one = Convert(c.input, make, 1, 16);
        // Without a failure ExpectSameRun would compare runs that reached the end, and the test
        // would miss its point.
        ASSERT_FALSE(one.failure.empty()) << c.name;
        EXPECT_EQ(one.linesDone + 1, c.failingLine) << c.name;
        for (const std::size_t block : {std::size_t{5}, std::size_t{16}, std::size_t{40}})
            for (const unsigned threads : {2u, 4u})
                ExpectSameRun(one, Convert(c.input, make, threads, block),
                              std::string(c.name) + ", block " + std::to_string(block));
    }
}

TEST(LinePipeline, AReadFailureComesAfterEveryLineReadBeforeIt) {
    std::mt19937 random(9);
    const std::string hex = RandomHexLines(random, 300);
    std::string clean;
    // With x, y and z turned into digits nothing in the text can stop the conversion, so a failure
    // can only come from the read. Lines that had xyz now have an odd number of digits, which
    // plain from-hex accepts.
    for (const char c : hex) clean += c == 'x' || c == 'y' || c == 'z' ? 'A' : c;
    const LineConverterFactory make = [] { return PlainFromHexConverter(1); };
    // Before any byte, within the first lines, halfway, and one byte short of the end, where only
    // the last LF is missing.
    for (const std::size_t failAfter :
         {std::size_t{0}, std::size_t{100}, clean.size() / 2, clean.size() - 1}) {
        const Outcome one = Convert(clean, make, 1, 64, failAfter);
        // Checked on the single-threaded run; ExpectSameRun then requires the same message, output
        // and number of finished lines of the others.
        EXPECT_EQ(one.failure, "cannot read") << failAfter;
        for (const unsigned threads : {2u, 5u})
            ExpectSameRun(one, Convert(clean, make, threads, 64, failAfter), std::to_string(failAfter));
    }
}

}  // namespace
