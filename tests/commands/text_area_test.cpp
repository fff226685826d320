/*
 * Checks the text of an area against the lines it stands for: text split into lines, lines
 * appended to text, and outside bytes turned into text with CR LF breaks. One rule runs through
 * the tables: only CR LF separates rows, and the empty row behind a final break is not a line. The
 * tests share no state; the last one joins both directions, writing lines and reading them back.
 */
#include "commands/text_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_lines.h"

namespace hexlines {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using Lines = std::vector<std::string_view>;

// The views do not own their bytes, so `lines` must outlive them; a temporary passed inside
// EXPECT_EQ lives until the comparison is done.
Lines LinesOf(const AreaInputLines& lines) {
    Lines views;
    for (std::size_t i = 0; i < lines.Count(); ++i) views.push_back(lines.Get(i));
    return views;
}

TEST(AreaInputLines, BreakOnlyAtCrLfWithoutAnEmptyLastPiece) {
    struct Case {
        std::string text;
        Lines lines;
    };
    // In "a\r\r\nb\n\r\n" the first CR is followed by another CR, so it stays in line "a\r"; the
    // LF after b has no CR before it and stays too. The `s` and `sv` suffixes keep zero bytes,
    // where a plain literal would end at the first.
    const Case cases[] = {
        {"", {}},
        {"abc", {"abc"}},
        {"abc\r\n", {"abc"}},
        {"\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\n\r", {"a\rb\nc\n\r"}},
        {"a\r\r\nb\n\r\n", {"a\r", "b\n"}},
        {"\0\r\n\0"s, {"\0"sv, "\0"sv}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinesOf(AreaInputLines(c.text)), c.lines) << '"' << c.text << '"';
}

TEST(AppendAreaLine, AddsALineBehindABreakOrABreakBeforeTheLine) {
    struct Case {
        std::string text;
        std::string line;
        std::string result;
    };
    // "x" has no final break, so the break goes in front and the result ends without one; "x\r\n"
    // already stands at a line start, so the break goes behind.
    const Case cases[] = {
        {"", "abc", "abc\r\n"},           {"", "", "\r\n"},
        {"x\r\n", "abc", "x\r\nabc\r\n"}, {"x", "abc", "x\r\nabc"},
        {"", "A\0B"s, "A\0B\r\n"s},  // a zero byte keeps the rest of the line
        {"", "\0A"s, "\0A\r\n"s},         {"", "A\r\nB", "A\r\nB\r\n"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        AppendAreaLine(text, c.line);
        EXPECT_EQ(text, c.result);
    }
}

TEST(WithCrLfBreaks, TurnsLoneCrAndLfIntoCrLf) {
    struct Case {
        std::string text;
        std::string result;
    };
    // "\r\r\n" gives two breaks, one for the lone CR and one for the pair; "\n\r" is no pair, so
    // both its bytes become breaks.
    const Case cases[] = {
        {"", ""},           {"abc", "abc"},       {"a\r\nb", "a\r\nb"},   {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"}, {"\n\r", "\r\n\r\n"}, {"\r\r\n", "\r\n\r\n"}, {"x\n", "x\r\n"},
        {"\r", "\r\n"},     {"\0\n"s, "\0\r\n"s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithCrLfBreaks(c.text), c.result) << c.text;
        // In two pieces, cut anywhere (a CR LF included), and a byte at a time.
        for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
            std::string out;
            CrLfBreaksAppender appender(out);
            appender.Append(std::string_view(c.text).substr(0, cut));
            appender.Append(std::string_view(c.text).substr(cut));
            // A CR that ends one piece may pair with an LF that starts the next, as in "a\r\nb"
            // cut at 2, so the output is compared only once Finish has said that nothing follows.
            appender.Finish();
            EXPECT_EQ(out, c.result) << c.text << " cut at " << cut;
        }
        std::string out;
        CrLfBreaksAppender appender(out);
        // Each view points at the loop variable, which is gone after its turn, so the appender
        // must not hold on to an earlier piece.
        for (const char byte : c.text) appender.Append(std::string_view(&byte, 1));
        appender.Finish();
        EXPECT_EQ(out, c.result) << c.text << " a byte at a time";
    }
}

TEST(FileLinesAsAreaText, LfOrCrLfEndsALineALoneCrIsAByteTheMoreBreaksGiveTheStyle) {
    constexpr LineBreakStyle kLf = LineBreakStyle::kLf, kCrLf = LineBreakStyle::kCrLf;
    // Bytes without any break give no style of their own, so the platform's is expected.
    const LineBreakStyle kNone = PlatformLineBreakStyle();
    struct Case {
        std::string bytes;
        std::string text;
        LineBreakStyle style;
    };
    // Unlike WithCrLfBreaks, a lone CR stays as it is. "a\r\nb\nc\n" has two LF against one CR LF,
    // so kLf.
    const Case cases[] = {
        {"", "", kNone},
        {"abc", "abc", kNone},
        {"a\rb", "a\rb", kNone},  // a lone CR is no break
        {"a\nb\n", "a\r\nb\r\n", kLf},
        {"a\nb", "a\r\nb", kLf},
        {"a\r\nb", "a\r\nb", kCrLf},
        {"a\r\nb\r\n", "a\r\nb\r\n", kCrLf},
        {"\n\n", "\r\n\r\n", kLf},
        {"\r\n", "\r\n", kCrLf},
        {"\r\r\n\n", "\r\r\n\r\n", kLf},  // one of each: LF
        {"\0\n"s, "\0\r\n"s, kLf},
        {"a\r\nb\r\nc\n", "a\r\nb\r\nc\r\n", kCrLf},
        {"a\r\nb\nc\n", "a\r\nb\r\nc\r\n", kLf},
        {"a\rb\r\n\r\r", "a\rb\r\n\r\r", kCrLf},
    };
    for (const auto& c : cases) {
        const FileLines file = FileLinesAsAreaText(c.bytes);
        EXPECT_EQ(file.text, c.text) << c.bytes;
        EXPECT_EQ(file.lineBreaks, c.style) << c.bytes;
        // Its lines are the lines the commands read from the file.
        const AreaInputLines lines(c.text);
        std::vector<std::string> expected;
        for (std::size_t from = 0; from < c.bytes.size();) {
            std::size_t lf = c.bytes.find('\n', from);
            if (lf == std::string::npos) lf = c.bytes.size();
            std::string line = c.bytes.substr(from, lf - from);
            // Only one CR directly before an LF belongs to the break: "\r\r\n" leaves "\r", and
            // the "\r\r" at the end of the last case stays whole.
            if (lf < c.bytes.size() && line.ends_with('\r')) line.pop_back();
            expected.push_back(line);
            // A final LF leaves `from` at the size and a missing one leaves it one past, so
            // neither adds an empty last line.
            from = lf + 1;
        }
        ASSERT_EQ(lines.Count(), expected.size()) << c.bytes;
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines.Get(i), expected[i]) << c.bytes;
    }
}

TEST(LineBreakStyle, TypedTextTakesThePlatformsStyle) {
#ifdef _WIN32
    EXPECT_EQ(PlatformLineBreakStyle(), LineBreakStyle::kCrLf);
#else
    EXPECT_EQ(PlatformLineBreakStyle(), LineBreakStyle::kLf);
#endif
    EXPECT_EQ(LineBreakBytes(LineBreakStyle::kLf), "\n");
    EXPECT_EQ(LineBreakBytes(LineBreakStyle::kCrLf), "\r\n");
    EXPECT_EQ(LineBreakName(LineBreakStyle::kCrLf), "CR LF");
}

// A last row that is empty is taken off the row count: "\r\n\r\n" has three rows and two lines,
// and "" has one row and no lines.
TEST(AreaLines, RowsAreLinesButAnEmptyLastRow) {
    struct Case {
        std::size_t rows, size;
        bool lastEmpty;
        std::size_t lines;
    };
    const Case cases[] = {
        {1, 0, true, 0},   // ""
        {1, 3, false, 1},  // "abc"
        {2, 5, true, 1},   // "abc\r\n"
        {2, 2, true, 1},   // "\r\n": one empty line
        {3, 4, true, 2},   // "\r\n\r\n"
        {2, 3, false, 2},  // "\r\nx"
    };
    for (const auto& c : cases)
        EXPECT_EQ(AreaLineCount(c.rows, c.size, c.lastEmpty), c.lines) << c.rows << ' ' << c.size;
}

TEST(AreaLines, AppendedLinesReadBackOneForOne) {
    // No line here holds CR LF, which would read back as two lines.
    const std::vector<std::string> lines = {"", "abc", "\0"s, "\r", "\n", "x\0y"s, ""};
    std::string text;
    AreaOutputLines out(text);
    for (const auto& line : lines) out.Append(line);
    // Built after the loop because it copies the text as it stands now.
    const AreaInputLines in(text);
    ASSERT_EQ(in.Count(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(in.Get(i), lines[i]) << i;
}

}  // namespace
}  // namespace hexlines
