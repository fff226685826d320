/*
 * Checks which bytes of a line and of its converted result belong together, in both directions.
 * The result is made by the real command, and DigitLinks is built from the command, the line and
 * that result; OutputOf then maps a span of the line to the result, and InputOf maps one back.
 * Spans are byte offsets with the end left out, and std::nullopt means that nothing is linked. The
 * links hold only while the result is what the command makes of the line.
 */
#include "commands/digit_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/line_commands.h"
#include "string_sink.h"

namespace hexlines {
namespace {

using Kind = LinkedCommand::Kind;

// The result line the command itself makes of `input`.
std::string ResultOf(const LinkedCommand& command, std::string_view input) {
    LineViews lines;
    lines.Add(input);
    testing::RecordedLines output;
    if (command.kind == Kind::kToHex) {
        StringLinesToHex(lines, output, {command.format, false});
    } else {
        HexLinesToString(lines, command.start, output, command.format);
    }
    // One line in gives one line out; at() throws if the command appended nothing, instead of
    // reading past the end.
    return output.lines.at(0);
}

struct Case {
    const char* name;
    // Kind, format and start. The start counts characters from 1, so 1 cuts nothing and 3 cuts the
    // first two; it matters only when converting to text.
    LinkedCommand command;
    std::string input;
    // In "abc" the span {1, 2} is the "b", whose digits are bytes 2 to 4 of "616263".
    ByteSpan inputSpan;
    std::optional<ByteSpan> outputSpan;  // what the input span links to
};

// Input spans and the output spans they mark; each found span leads back to
// the input bytes whose units it covers.
TEST(DigitLinksTest, MarksTheBytesEachSpanStandsFor) {
    // Offsets follow from the width of each unit. C bytes read "0x61, 0x62, 0x63", six bytes from
    // one to the next, so the third is {12, 16}. With start 3, "41424344" loses "41", so the "43"
    // at {4, 6} is byte 1 of the result. Trimming comes before the cut: "  41424344" loses its
    // blanks and then "41", which again makes "43" byte 1; cutting first would make it byte 2.
    const Case cases[] = {
        {"plain to hex", {Kind::kToHex, HexFormat::kPlain, 1}, "abc", {1, 2}, ByteSpan{2, 4}},
        {"plain to hex, all", {Kind::kToHex, HexFormat::kPlain, 1}, "abc", {0, 3}, ByteSpan{0, 6}},
        {"a double-byte character's four digits",
         {Kind::kToHex, HexFormat::kPlain, 1},
         "a\xC7\xD1z",
         {1, 3},
         ByteSpan{2, 6}},
        {"spaced, no separator after the last",
         {Kind::kToHex, HexFormat::kSpaced, 1},
         "abc",
         {1, 3},
         ByteSpan{3, 8}},
        {"C bytes with their prefix", {Kind::kToHex, HexFormat::kCBytes, 1}, "abc", {2, 3}, ByteSpan{12, 16}},
        {"escaped", {Kind::kToHex, HexFormat::kEscaped, 1}, "abc", {0, 2}, ByteSpan{0, 8}},
        {"url", {Kind::kToHex, HexFormat::kUrl, 1}, "abc", {1, 2}, ByteSpan{3, 6}},
        {"blanks are converted too", {Kind::kToHex, HexFormat::kPlain, 1}, " a ", {2, 3}, ByteSpan{4, 6}},
        {"dump links nothing", {Kind::kToHex, HexFormat::kDump, 1}, "abc", {0, 1}, std::nullopt},
        {"plain to text", {Kind::kToText, HexFormat::kPlain, 1}, "616263", {2, 4}, ByteSpan{1, 2}},
        {"one digit links its byte", {Kind::kToText, HexFormat::kPlain, 1}, "616263", {3, 4}, ByteSpan{1, 2}},
        {"after trimming", {Kind::kToText, HexFormat::kPlain, 1}, " \t616263  ", {4, 6}, ByteSpan{1, 2}},
        {"the trimmed blanks link nothing",
         {Kind::kToText, HexFormat::kPlain, 1},
         "  6162",
         {0, 2},
         std::nullopt},
        {"after a leading 0x", {Kind::kToText, HexFormat::kPlain, 1}, "0x4142", {2, 4}, ByteSpan{0, 1}},
        {"the 0x links nothing", {Kind::kToText, HexFormat::kPlain, 1}, "0x4142", {0, 2}, std::nullopt},
        {"the start cut", {Kind::kToText, HexFormat::kPlain, 3}, "41424344", {4, 6}, ByteSpan{1, 2}},
        {"bytes before the cut link nothing",
         {Kind::kToText, HexFormat::kPlain, 3},
         "41424344",
         {0, 2},
         std::nullopt},
        {"a cut that makes a 0x", {Kind::kToText, HexFormat::kPlain, 3}, "410x4243", {4, 6}, ByteSpan{0, 1}},
        {"trim, then the cut", {Kind::kToText, HexFormat::kPlain, 3}, "  41424344", {6, 8}, ByteSpan{1, 2}},
        {"a start past the end cuts nothing",
         {Kind::kToText, HexFormat::kPlain, 9},
         "41424344",
         {0, 2},
         ByteSpan{0, 1}},
        {"an error line", {Kind::kToText, HexFormat::kPlain, 1}, "616", {0, 2}, std::nullopt},
        {"lower case is an error under plain",
         {Kind::kToText, HexFormat::kPlain, 1},
         "6a",
         {0, 2},
         std::nullopt},
        {"lenient spaced", {Kind::kToText, HexFormat::kSpaced, 1}, "41  42\t43", {4, 6}, ByteSpan{1, 2}},
        {"a separator links nothing", {Kind::kToText, HexFormat::kSpaced, 1}, "41  42", {2, 4}, std::nullopt},
        {"lenient mixed prefixes",
         {Kind::kToText, HexFormat::kCBytes, 1},
         "0x41,\\x42%43",
         {5, 9},
         ByteSpan{1, 2}},
        {"a prefix links its byte",
         {Kind::kToText, HexFormat::kEscaped, 1},
         "\\x41\\x42",
         {4, 5},
         ByteSpan{1, 2}},
        {"lenient lower case", {Kind::kToText, HexFormat::kColons, 1}, "6a:6b", {3, 5}, ByteSpan{1, 2}},
        {"lenient cut", {Kind::kToText, HexFormat::kSpaced, 4}, "41 42 43", {3, 5}, ByteSpan{0, 1}},
        {"a lenient error line", {Kind::kToText, HexFormat::kSpaced, 1}, "41 4", {0, 2}, std::nullopt},
        {"a C array read as source code",
         {Kind::kToText, HexFormat::kCBytes, 1},
         "{0x41, 0x42}",
         {1, 5},
         std::nullopt},
        {"a dump line", {Kind::kToText, HexFormat::kDump, 1}, "00000000: 4142  AB", {10, 12}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = ResultOf(c.command, c.input);
        const DigitLinks links(c.command, c.input, output);
        const std::optional<ByteSpan> found = links.OutputOf(c.inputSpan);
        EXPECT_EQ(found, c.outputSpan);
        // Cases without a link end here, as there is no span to lead back from.
        if (!found) continue;
        // Back: the whole units of the bytes found, which hold the span.
        const std::optional<ByteSpan> back = links.InputOf(*found);
        ASSERT_TRUE(back.has_value());
        // The way back may be wider than the span asked for: {3, 4} in "616263" is one digit and
        // finds byte 1, whose unit is {2, 4}.
        EXPECT_LE(back->begin, c.inputSpan.begin);
        EXPECT_GE(back->end, c.inputSpan.end);
        // The wider span must find the same bytes again, so it has not reached into a neighbouring
        // unit.
        EXPECT_EQ(links.OutputOf(*back), found);
    }
}

// A result that is not what the command makes of the line (it was made from
// the line before an edit) links nothing, nor does an empty result.
TEST(DigitLinksTest, LinksOnlyTheResultOfTheLine) {
    // In the first four the length already gives the mismatch away: "abcd" needs eight digits but
    // the result has six, and "abc" in the spaced format needs eight bytes with its separators.
    // The last two have an empty result, once from a line with half a byte and once from an empty
    // line.
    const struct {
        LinkedCommand command;
        std::string input, output;
    } cases[] = {
        {{Kind::kToHex, HexFormat::kPlain, 1}, "abcd", "616263"},
        {{Kind::kToHex, HexFormat::kSpaced, 1}, "abc", "616263"},
        {{Kind::kToText, HexFormat::kPlain, 1}, "61626364", "abc"},
        {{Kind::kToText, HexFormat::kSpaced, 1}, "61 62", "abc"},
        {{Kind::kToText, HexFormat::kPlain, 1}, "6", ""},
        {{Kind::kToHex, HexFormat::kPlain, 1}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const DigitLinks links(c.command, c.input, c.output);
        EXPECT_FALSE(links.Linked());
        // Asking without links is allowed and gives no span, even for the empty span {0, 0} that
        // an empty line or result makes here.
        EXPECT_EQ(links.OutputOf({0, c.input.size()}), std::nullopt);
        EXPECT_EQ(links.InputOf({0, c.output.size()}), std::nullopt);
    }
}

// Far along a long line, past many marks of a lenient reading, each byte
// still finds its own digits.
TEST(DigitLinksTest, LongLenientLinesFindEveryByte) {
    std::string input;
    // Three kinds of marks take turns, with units of 5, 5 and 4 bytes, so a byte's place cannot be
    // worked out by multiplying; the line is 93,334 bytes long.
    for (int i = 0; i < 20000; ++i)
        input += (i % 3 == 0 ? " 0x" : i % 3 == 1 ? ",\\x" : "  ") + std::string("4f");
    const LinkedCommand command{Kind::kToText, HexFormat::kCBytes, 1};
    const std::string output = ResultOf(command, input);
    // One byte for each "4f"; an error line would have another length, and the loop below would
    // then compare nothing useful.
    ASSERT_EQ(output.size(), 20000u);
    const DigitLinks links(command, input, output);
    std::size_t at = 0;
    for (std::size_t k = 0; k < output.size(); ++k) {
        // The search goes on behind the pair found last, so round k finds the digits of byte k.
        // The marks between the pairs never contain "4f".
        const std::size_t digits = input.find("4f", at);
        // Only the second digit is asked for, which must still find the whole byte. Asserted, so
        // that one wrong link does not repeat for thousands of bytes.
        ASSERT_EQ(links.OutputOf({digits + 1, digits + 2}), (ByteSpan{k, k + 1}));
        const std::optional<ByteSpan> unit = links.InputOf({k, k + 1});
        ASSERT_TRUE(unit.has_value());
        // Only the end is compared, because a unit may begin at its prefix, before the digits.
        ASSERT_EQ(unit->end, digits + 2);
        at = digits + 2;
    }
}

}  // namespace
}  // namespace hexlines
