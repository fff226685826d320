/*
 * Checks the two line commands, bytes to hex and hex to bytes, by running them on whole texts and
 * comparing the whole output. Two helpers carry most cases: each wraps an input string and an
 * output string as line lists, runs one command and returns what the output string then holds.
 * Tests that must look at a run cut short, or at single results without breaks between them, set
 * up their own lists instead. Tables of cases pin the trimming, the start cut, the error lines and
 * the formats, and later tests check rules that tie the two directions together.
 */
#include "commands/line_commands.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "area_lines.h"
#include "codec/errors.h"
#include "codec/hex_codec.h"
#include "codec/hex_format.h"
#include "commands/text_area.h"
#include "string_sink.h"

namespace hexlines {
namespace {

using namespace std::string_literals;

// Runs a command from an area text to an area text that held stale output.
std::string ToHexArea(const std::string& input, HexStyle style = {}) {
    // The old text must be gone after a run, even one without lines: the empty input below expects
    // an empty output, so a command that only appended would fail every case.
    std::string output = "stale\r\n";
    AreaInputLines lines(input);
    AreaOutputLines out(output);
    StringLinesToHex(lines, out, style);
    return output;
}

// A ConversionError leaves this helper with the output lost, so it suits only inputs that run to
// their end.
std::string FromHexArea(const std::string& input, std::int32_t start = 1,
                        HexFormat format = HexFormat::kPlain) {
    std::string output = "stale\r\n";
    AreaInputLines lines(input);
    AreaOutputLines out(output);
    HexLinesToString(lines, start, out, format);
    return output;
}

TEST(StringLinesToHex, OneResultLinePerInputLine) {
    struct Case {
        std::string input;
        std::string output;
    };
    // A closing CR LF opens no further line, and a last line without one still gets one in the
    // output.
    const Case cases[] = {
        {"", ""},
        {"abc", "616263\r\n"},
        {"a\r\n\r\n a\r\nabc\r\n", "61\r\n\r\n2061\r\n616263\r\n"},
        {"\t\x01\r\n", "0901\r\n"},     // nothing is trimmed
        {"a\rb\nc", "610D620A63\r\n"},  // lone CR and LF are line content
        {"\0\0"s, "0000\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToHexArea(c.input), c.output) << '"' << c.input << '"';
}

TEST(StringLinesToHex, GivesTheStandardBase16Vectors) {
    // RFC 4648, section 10, one vector a line: a single byte converts too.
    EXPECT_EQ(ToHexArea("\r\nf\r\nfo\r\nfoo\r\nfoob\r\nfooba\r\nfoobar"),
              "\r\n66\r\n666F\r\n666F6F\r\n666F6F62\r\n666F6F6261\r\n666F6F626172\r\n");
    // The s suffix keeps the zero byte; as a plain literal the string would end before it and the
    // second line would be missing.
    EXPECT_EQ(ToHexArea("\t\r\n\0"s), "09\r\n00\r\n");
}

TEST(StringLinesToHex, ReadsLongLinesWhole) {
    const std::string line(5000, 'z');
    const std::string output = ToHexArea(line);
    // 5000 bytes give 10000 digits and the CR LF two more; the last six characters are then two
    // whole pairs and the break.
    ASSERT_EQ(output.size(), 10002u);
    EXPECT_EQ(output.substr(9996), "7A7A\r\n");
}

TEST(HexLinesToString, TrimsChecksAndDecodesEachLine) {
    struct Case {
        std::string input;
        std::string output;
    };
    // What is left after trimming decides: fewer than two characters give an empty result, an odd
    // count or a character that is not an upper-case digit gives an error line showing the trimmed
    // text. Literals are split after some escapes because \x would take the hex digits that follow
    // into the same escape.
    const Case cases[] = {
        {"", ""},
        {"616263", "abc\r\n"},
        {"  616263  ", "abc\r\n"},
        {"\t\x01"
         "616263\x1F \x0B",
         "abc\r\n"},
        {"0x6162", "ab\r\n"},
        {"6\r\n\r\n     ", "\r\n\r\n\r\n"},
        {"616", "-- Error --:616\r\n"},
        {"6a", "-- Error --:6a\r\n"},
        {"61 62", "-- Error --:61 62\r\n"},
        {"  zz  ", "-- Error --:zz\r\n"},
        {"\x7F"
         "41",
         "-- Error --:\x7F"
         "41\r\n"},                            // 127 is not trimmed
        {"41\xA0", "-- Error --:41\xA0\r\n"},  // nor are bytes above 127
        {"0x\r\n41",
         "\r\n"
         "A\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(FromHexArea(c.input), c.output) << '"' << c.input << '"';
}

TEST(HexLinesToString, CutsTheTrimmedLineAtTheStartValue) {
    struct Case {
        std::string input;
        std::int32_t start;
        std::string output;
    };
    // The start counts from 1 and cuts only when it is above 1 and below the trimmed length. Start
    // 3 drops two characters and leaves 424344, which is BCD; start 2 leaves seven digits, an
    // error line; start 8 equals the length, so the whole line is read.
    const Case cases[] = {
        {"41424344", 1, "ABCD"},
        {"41424344", 3, "BCD"},
        {"41424344", 2, "-- Error --:1424344"},
        {"41424344", 7, "D"},
        {"41424344", 8, "ABCD"},
        {"41424344", 9, "ABCD"},
        {"41424344", 1024, "ABCD"},
        {"41424344", 0, "ABCD"},
        {"41424344", -5, "ABCD"},
        {"41424344", INT_MIN, "ABCD"},
        {"41424344", INT_MAX, "ABCD"},
        {"41", 2, "A"},
        {"41", 3, "A"},
        {"  41424344", 3, "BCD"},               // the cut comes after trimming
        {"0x4142", 3, "AB"},                    // a cut can remove a prefix ...
        {"410x42", 3, "B"},                     // ... or create one
        {"4142434", 7, "-- Error --:4142434"},  // start equal to the length cuts nothing
        {"zz41", 3, "A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromHexArea(c.input, c.start), c.output + "\r\n") << '"' << c.input << "\" at " << c.start;
    }
}

TEST(HexLinesToString, ConversionFailureEndsTheRunKeepingEarlierLines) {
    std::string output = "stale\r\n";
    AreaInputLines lines("41\r\n4x\r\n42");
    AreaOutputLines out(output);
    try {
        HexLinesToString(lines, 1, out);
        FAIL() << "expected a conversion error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.Message(), "'$4x' is not a valid integer value");
    }
    // The list is still alive here, so the first result reached the string during the run, not
    // when the list was destroyed. The line after the failing one is never converted.
    EXPECT_EQ(output, "A\r\n");
}

TEST(StringLinesToHex, WritesEachLineInTheChosenFormat) {
    EXPECT_EQ(ToHexArea("AB\r\n\r\nC\r\n", {HexFormat::kCBytes, true}), "0x41, 0x42\r\n\r\n0x43\r\n");
    EXPECT_EQ(ToHexArea("\xFF\x01", {HexFormat::kSpaced, false}), "FF 01\r\n");
}

TEST(HexLinesToString, UnderAnotherFormatReadsLinesLenientlyAndNeverStopsTheRun) {
    // Trimming and the start cut as under plain; '41x2', which stops a
    // plain run, is an error line like any text that is not hex.
    EXPECT_EQ(FromHexArea(" 0x41, 0x42 \r\n41x2\r\n\r\n4\r\n%61%62\r\n", 1, HexFormat::kSpaced),
              "AB\r\n-- Error --:41x2\r\n\r\n\r\nab\r\n");
    // The second line is shorter than the start value, so it stays whole, and its lower-case pair
    // is read, which plain would refuse.
    EXPECT_EQ(FromHexArea("xx41:42\r\nab\r\n", 3, HexFormat::kColons), "AB\r\n\xAB\r\n");
}

TEST(HexLinesToString, UnderDumpReadsDumpLinesAndOnlyAnEmptyTextIsAnEmptyLine) {
    // An xxd line, hexdump's closing offset, its squeezed repeat, a line of
    // one character and plain hex.
    EXPECT_EQ(FromHexArea("00000000: 4142 0a  AB.\r\n00000010\r\n*\r\nA\r\n\r\n4142\r\n  0000  41 42  AB  ",
                          1, HexFormat::kDump),
              "AB\n\r\n\r\n-- Error --:*\r\n-- Error --:A\r\n\r\n-- Error --:4142\r\nAB\r\n");
    // The start cut comes first.
    EXPECT_EQ(FromHexArea("xx00000000: 41  A\r\n", 3, HexFormat::kDump), "A\r\n");
}

TEST(LikelyHexLinesResult, IsExactlyWhatWholeHexInEachFormatDecodesTo) {
    const std::vector<std::string> lines = {"", "A", "AB", "hello world", std::string(300, '\xFF')};
    for (const HexFormat format : kHexFormats) {
        std::size_t bytes = 0, decoded = 0;
        for (const std::string& line : lines) {
            if (format == HexFormat::kDump && line.empty()) continue;  // no columns to count by
            bytes += StringToHex(line, {format, false}).size();
            decoded += line.size();
        }
        // Takes off the empty line that the loop skipped for the dump format, so that the count
        // matches the lines behind the byte total.
        const std::size_t count = lines.size() - (format == HexFormat::kDump);
        EXPECT_EQ(LikelyHexLinesResult(format, count, bytes), decoded) << FormatName(format);
    }
}

TEST(HexLinesToString, ResultsWithBreaksAndZeroBytesKeepEveryByte) {
    EXPECT_EQ(FromHexArea("410D0A42"), "A\r\nB\r\n");  // a CR LF inside a result takes a line more
    EXPECT_EQ(FromHexArea("0041"), "\0A\r\n"s);
    EXPECT_EQ(FromHexArea("410042\r\n4\r\n42"), "A\0B\r\n\r\nB\r\n"s);
    // Read back as an area, the result has three lines: a zero byte ends neither a line nor the
    // text.
    EXPECT_EQ(AreaInputLines(FromHexArea("410042\r\n4\r\n42")).Count(), 3u);
}

using testing::RecordedLines;

TEST(LineCommands, EveryByteValueInEveryPlaceOfALineIsAccountedFor) {
    for (int b = 0; b < 256; ++b) {
        for (std::size_t place = 0; place < 4; ++place) {
            std::string line = "4142";
            line[place] = static_cast<char>(b);
            // The line goes in directly, not through an area text, so CR and LF are tried as line
            // content too.
            const LineViews input({line});
            RecordedLines toHex, fromHex;
            StringLinesToHex(input, toHex);
            ASSERT_EQ(toHex.lines.size(), 1u);
            EXPECT_EQ(HexToString(toHex.lines[0]), line);
            try {
                HexLinesToString(input, 1, fromHex);
            } catch (const ConversionError&) {
                EXPECT_EQ(b, 'x') << place;  // only a lower-case x passes the test and fails the decoder
                continue;
            }
            ASSERT_EQ(fromHex.lines.size(), 1u);
            // The same trimming as in the command gives the text it judged: a space in the first
            // place leaves 142, whose odd length makes it an error line.
            const std::string_view text = TrimAndCut(line, 1);
            const std::string& result = fromHex.lines[0];
            if (IsHexText(text)) {
                // Plain reads upper-case digits only and writes the same, so encoding the result
                // must give back the very digits read.
                EXPECT_EQ(StringToHex(result), text.substr(text.starts_with("0x") ? 2 : 0));
            } else if (text.size() >= 2) {
                EXPECT_EQ(result, "-- Error --:" + std::string(text)) << b << '@' << place;
            } else {
                EXPECT_EQ(result, "");
            }
        }
    }
}

TEST(LineCommands, AMillionEmptyLinesGiveAMillionEmptyLines) {
    std::string input;
    for (int i = 0; i < 1'000'000; ++i) input += "\r\n";
    EXPECT_EQ(FromHexArea(input), input);
    EXPECT_EQ(ToHexArea(input), input);
}

TEST(LineCommands, TwoRunsGiveTheSameOutput) {
    // The second line has an odd length and becomes an error line; with an even length its x would
    // end the run with an exception.
    const std::string input = "616263\r\n4x4\r\n\r\n0x00FF";
    EXPECT_EQ(FromHexArea(input), FromHexArea(input));
    EXPECT_EQ(ToHexArea(input), ToHexArea(input));
}

}  // namespace
}  // namespace hexlines
