#include "commands/other_format_readings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "area_lines.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"

namespace hexlines {

void PrintTo(const FormatReading& reading, std::ostream* out) {
    *out << FormatName(reading.format) << ": " << reading.read << " read, " << reading.shaped << " shaped, "
         << reading.bytes << " bytes";
}

namespace {

using namespace std::string_literals;

OtherFormatReadings Counted(const std::vector<std::string>& lines, std::int32_t start = 1) {
    LineViews views;
    for (const std::string& line : lines) views.Add(line);
    OtherFormatReadings readings;
    readings.Count(views, start);
    return readings;
}

// What a Plain "Hex -> String" of `text` made, as the window runs it.
AreaConversion PlainResult(const AreaInputLines& input, std::int32_t start, unsigned threads) {
    JobControl control;
    return ConvertAreaLines(
        input, [start](const InputLineList& in, OutputLineList& out) { HexLinesToString(in, start, out); },
        [](std::size_t lines, std::size_t bytes) { return bytes + lines * kErrorLinePrefix.size(); }, 1 << 20,
        threads, control, {}, 1);
}

TEST(OtherFormatReadings, EveryOtherFormatIsNamedForTheLinesItWritesInEitherCase) {
    // Several bytes a line, so that Plain reads none of them.
    const std::vector<std::string> bytes = {"AB", "\x00\xFF\x7F"s, "hello", "\r\n"};
    for (const HexFormat format : kHexFormats) {
        if (format == HexFormat::kPlain) continue;
        for (const bool lowerCase : {false, true}) {
            std::vector<std::string> lines;
            for (const std::string& line : bytes) lines.push_back(StringToHex(line, {format, lowerCase}));
            const std::optional<FormatReading> best = Counted(lines).Best();
            ASSERT_TRUE(best.has_value()) << FormatName(format);
            EXPECT_EQ(*best, (FormatReading{format, bytes.size(), bytes.size(), 12}))
                << FormatName(format) << lowerCase;
        }
    }
}

// What `xxd` writes for "ABCDEF12" and for "CAFE": offsets, bytes and text
// columns all of hex digits.
const std::vector<std::string> kXxdLines = {"00000000: 4142 4344 4546 3132                      ABCDEF12",
                                            "00000000: 4341 4645                                CAFE"};

TEST(OtherFormatReadings, TheFormatThatReadsTheMostIsNamedTiesByShapeThenByTheList) {
    // The lenient formats read xxd's lines too, into more bytes.
    const FormatReading spaced = Counted(kXxdLines).Readings().front();
    EXPECT_EQ(spaced, (FormatReading{HexFormat::kSpaced, 2, 0, 16 + 10}));
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::int32_t start;
        std::optional<HexFormat> best;
        std::size_t read;
        std::size_t shaped;
    };
    const Case cases[] = {
        // xxd -p's, Python's bytes.hex(): every lenient format reads them,
        // none writes them: the first listed.
        {"lower-case pairs", {"4142ff", "0a0d"}, 1, HexFormat::kSpaced, 2, 0},
        // Wireshark's hex stream: a long line of lower-case pairs.
        {"a hex stream", {"4500003c1c4640004006b1e6c0a80001c0a800c7"}, 1, HexFormat::kSpaced, 1, 0},
        // od -An -tx1: spaced lower-case pairs after a space (trimmed).
        {"od's spaced hex", {" 41 42 0a", " 43 44"}, 1, HexFormat::kSpaced, 2, 2},
        {"colons", {"41:42", "0a:0b:0c"}, 1, HexFormat::kColons, 2, 2},
        {"C bytes", {"0x41, 0x42", "0x0a,0x0b"}, 1, HexFormat::kCBytes, 2, 1},
        {"escapes", {"\\x41\\x42"}, 1, HexFormat::kEscaped, 1, 1},
        {"URL encoding", {"%41%42%43"}, 1, HexFormat::kUrl, 1, 1},
        // Mostly spaced, one line of colons: the most lines' shape wins.
        {"mixed shapes", {"41 42", "43 44", "45:46"}, 1, HexFormat::kSpaced, 3, 2},
        // Lines no format reads are left out of every count.
        {"words", {"hello", "zz"}, 1, std::nullopt, 0, 0},
        {"words and colons", {"hello", "41:42"}, 1, HexFormat::kColons, 1, 1},
        // xxd's lines of bytes that show as hex digits, which the lenient
        // reading reads too, the offset and the text column taken for bytes:
        // Dump takes those as layout.
        {"xxd", kXxdLines, 1, HexFormat::kDump, 2, 0},
        // Cut at the start field as "Hex -> String" cuts them.
        {"cut", {"zz41 42", "zz43 44"}, 3, HexFormat::kSpaced, 2, 2},
    };
    for (const Case& c : cases) {
        const std::optional<FormatReading> best = Counted(c.lines, c.start).Best();
        ASSERT_EQ(best.has_value(), c.best.has_value()) << c.what;
        if (!best) continue;
        EXPECT_EQ(best->format, *c.best) << c.what;
        EXPECT_EQ(best->read, c.read) << c.what;
        EXPECT_EQ(best->shaped, c.shaped) << c.what;
    }
}

TEST(OtherFormatReadings, EveryFormatButPlainIsCountedInTheListsOrder) {
    const OtherFormatReadings readings = Counted({"41 42"});
    std::vector<HexFormat> formats;
    for (const FormatReading& reading : readings.Readings()) formats.push_back(reading.format);
    std::vector<HexFormat> expected(kHexFormats.begin() + 1, kHexFormats.end());
    EXPECT_EQ(kHexFormats.front(), HexFormat::kPlain);
    EXPECT_EQ(formats, expected);
}

TEST(OtherFormatReadings, AResultsErrorLinesAreCountedInPartsAsOneRunCountsThem) {
    // Error lines of several shapes among lines Plain reads, one that
    // decodes to an error line's prefix, and a decoded CR LF.
    std::string text;
    std::vector<std::string> errorLines;
    const std::string decodesToPrefix = StringToHex(std::string(kErrorLinePrefix) + "41 42", {});
    for (int i = 0; i < 3000; ++i) {
        const std::string error = i % 3 == 0 ? "41 42" : i % 3 == 1 ? "0a0b" : "no hex";
        errorLines.push_back(error);
        for (const std::string& line : {"  zz" + error + " ", "zz4142"s, "zz0D0A"s, "zz" + decodesToPrefix})
            AppendAreaLine(text, line);
    }
    const AreaInputLines input(text);
    for (const unsigned threads : {1u, 4u}) {
        const AreaConversion result = PlainResult(input, 3, threads);
        ASSERT_EQ(result.errorLines, 2 * errorLines.size()) << "the decoded prefix counts as one";
        JobControl control;
        const OtherFormatReadings readings = ReadErrorLinesOtherwise(input, 3, result, threads, control, 1);
        EXPECT_EQ(readings.Readings(), Counted(errorLines).Readings()) << threads;
        EXPECT_EQ(readings.Best(), (FormatReading{HexFormat::kSpaced, 2000, 1000, 4000})) << threads;
    }
    // None without error lines, and none once cancelled.
    const AreaInputLines good("4142\r\n43");
    JobControl control;
    EXPECT_EQ(ReadErrorLinesOtherwise(good, 1, PlainResult(good, 1, 1), 4, control).Best(), std::nullopt);
    const AreaConversion result = PlainResult(input, 3, 1);
    control.Cancel();
    EXPECT_THROW(ReadErrorLinesOtherwise(input, 3, result, 4, control, 1), JobCancelled);
}

}  // namespace
}  // namespace hexlines
