/*
 * Checks that converting an area's lines in parts on several threads gives the same bytes, rows,
 * error count and failure as one run of the command over all the lines. The reference bytes and
 * failure come from running the command straight into an AreaOutputLines, and the reference rows
 * from splitting those bytes with a naive helper. Further tests cover exceptions that must leave
 * the conversion, a size bound that is too small, and the removal of the final break. The lines
 * are views of strings owned by the test, so that storage has to outlive each conversion.
 */
#include "commands/area_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "area_lines.h"
#include "codec/errors.h"
#include "commands/line_commands.h"
#include "commands/text_area.h"
#include "naive_rows.h"

namespace hexlines {
namespace {

// What one run over all the lines gives: the area's text, its rows and the
// message of the failure that stopped it.
struct Expected {
    std::string text;
    // Empty when the run reached the last line, so comparing messages also compares whether there
    // was a failure at all.
    std::string failure;
};
Expected OneRun(const LineViews& lines, const LineCommand& command) {
    Expected expected;
    // The output writes into expected.text itself, so the lines appended before a throw are still
    // there when the message is added.
    AreaOutputLines output(expected.text);
    try {
        command(lines, output);
    } catch (const Error& error) {
        expected.failure = error.Message();
    }
    return expected;
}

std::size_t BytesOf(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size();
    return bytes;
}

// The stored exception has to be thrown again to read its message. One that is not an Error passes
// through and fails the calling test, so it is never mistaken for an empty message.
std::string FailureOf(const AreaConversion& result) {
    if (!result.failure) return {};
    try {
        std::rethrow_exception(result.failure);
    } catch (const Error& error) {
        return error.Message();
    }
}

const LineCommand kFromHex = [](const InputLineList& input, OutputLineList& output) {
    HexLinesToString(input, 1, output);
};
const LineCommand kToHex = [](const InputLineList& input, OutputLineList& output) {
    StringLinesToHex(input, output);
};
// A line that cannot be decoded comes back as the prefix and the line itself, so in the worst case
// each line grows by the prefix. Line breaks are not part of this bound.
const MostResult kMostFromHex = [](std::size_t lines, std::size_t bytes) {
    return bytes + lines * kErrorLinePrefix.size();
};
// Two digits for each byte, whatever the bytes are: "4142" has four bytes and gives eight digits.
const MostResult kMostToHex = [](std::size_t, std::size_t bytes) { return 2 * bytes; };

TEST(ConvertAreaLines, InPartsGivesWhatOneRunGivesRowsAndFailuresIncluded) {
    // A fixed seed, so that a failing round comes again on the next run.
    std::mt19937 random(11);
    // Lines of hex (some decoding to CR LF pairs, CRs and LFs next to the
    // breaks), error lines, empty ones, and now and then the line that
    // stops the run.
    const std::vector<std::string> kinds = {"4142", "0D0A", "410D0A42", "0D",   "0A",
                                            "",     "zz",   "0x41",     "41x2", "0D0A0D0A"};
    for (int round = 0; round < 40; ++round) {
        // Between 0 and 59 lines, so an area without lines can come up too.
        std::vector<std::string> storage(random() % 60);
        for (std::string& line : storage) {
            // Odd rounds leave out the last two kinds, among them "41x2", the line that stops a
            // run, so those rounds convert every line.
            line = kinds[random() % (round % 2 == 0 ? kinds.size() : kinds.size() - 2)];
            // Three of four stopping lines are replaced; otherwise most even rounds would end
            // after a few lines and hardly test the later parts.
            if (line == "41x2" && random() % 4 != 0) line = "4343";
        }
        LineViews lines;
        for (const std::string& line : storage) lines.Add(line);
        for (const auto& [command, most] :
             {std::pair{kFromHex, kMostFromHex}, std::pair{kToHex, kMostToHex}}) {
            const Expected expected = OneRun(lines, command);
            // Parts placed by their most, by a good guess, by one too small
            // (converted again) and by one too large (moved down).
            const MostResult likelies[] = {
                {},
                [](std::size_t, std::size_t bytes) { return bytes / 2; },
                [](std::size_t, std::size_t) { return std::size_t{0}; },
                most,
            };
            for (const unsigned threads : {1u, 2u, 3u, 8u})
                for (const MostResult& likely : likelies) {
                    JobControl control;
                    const AreaConversion result =
                        ConvertAreaLines(lines, command, most, BytesOf(storage), threads, control, likely, 1);
                    // Asserted, since the row checks below cut substrings out of these bytes.
                    ASSERT_EQ(result.text.bytes, expected.text) << threads;
                    EXPECT_EQ(FailureOf(result), expected.failure);
                    const std::vector<std::string> rows = testing::NaiveRows(result.text.bytes);
                    ASSERT_EQ(result.text.rowStarts.size(), rows.size());
                    std::size_t longest = 0;
                    for (std::size_t row = 0; row < rows.size(); ++row) {
                        // A row ends two bytes before the next one starts, at its CR LF; the last
                        // row ends with the text. In "AB\r\n" the rows start at 0 and 4: row 0 is
                        // bytes 0 to 2 and row 1 is empty.
                        const std::size_t end = row + 1 < rows.size() ? result.text.rowStarts[row + 1] - 2
                                                                      : result.text.bytes.size();
                        EXPECT_EQ(result.text.bytes.substr(result.text.rowStarts[row],
                                                           end - result.text.rowStarts[row]),
                                  rows[row]);
                        longest = std::max(longest, rows[row].size());
                    }
                    EXPECT_EQ(result.text.longestRow, longest);
                    // Each result line's rows and the error lines, from the line
                    // converted alone.
                    std::size_t row = 0, errorLines = 0, converted = 0;
                    for (std::size_t line = 0; line < storage.size(); ++line) {
                        LineViews alone;
                        alone.Add(storage[line]);
                        const Expected one = OneRun(alone, command);
                        // The run stops at this line too, so it and the lines behind it have no
                        // rows and are not counted.
                        if (!one.failure.empty()) break;
                        ++converted;
                        errorLines += one.text.starts_with(kErrorLinePrefix);
                        std::size_t extra = 0;
                        // Counts the breaks inside the line's own bytes. The text ends with the
                        // break behind the line, which the condition leaves out: for "A\r\nB\r\n"
                        // the break at 1 counts (3 < 6) and the one at 4 does not (6 < 6), so the
                        // line has one extra row.
                        for (std::size_t at = one.text.find("\r\n"); at + 2 < one.text.size();
                             at = one.text.find("\r\n", at + 1))
                            ++extra;
                        // RowsOf gives the first and the last row, both included: a line with one
                        // extra row that begins at row 5 has the pair (5, 6).
                        EXPECT_EQ(result.lineRows.RowsOf(line), std::pair(row, row + extra)) << line;
                        for (std::size_t r = row; r <= row + extra; ++r)
                            EXPECT_EQ(result.lineRows.LineOfRow(r), line);
                        row += extra + 1;
                    }
                    EXPECT_EQ(result.errorLines, errorLines);
                    EXPECT_EQ(result.lines, converted);
                }
        }
    }
}

TEST(ConvertAreaLines, RunningOutOfMemoryOrACancelInAnyPartChangesNothing) {
    // "Hex -> String" that runs out of memory at the line "memory".
    const LineCommand fromHexOrOutOfMemory = [](const InputLineList& input, OutputLineList& output) {
        // Lines are converted one at a time so that the throw comes exactly at "memory", whichever
        // part holds that line.
        for (std::size_t i = 0; i < input.Count(); ++i) {
            if (input.Get(i) == "memory") throw std::bad_alloc();
            HexLinesToString(LineViews({input.Get(i)}), 1, output);
        }
    };
    const auto linesWith = [](std::vector<std::string>& storage, LineViews& lines) {
        for (const std::string& line : storage) lines.Add(line);
    };
    JobControl control;
    {
        std::vector<std::string> storage(100, "4142");
        storage[80] = "memory";
        LineViews lines;
        linesWith(storage, lines);
        EXPECT_THROW(
            ConvertAreaLines(lines, fromHexOrOutOfMemory, kMostFromHex, BytesOf(storage), 4, control, {}, 1),
            std::bad_alloc);
        // A line that stops the run before it: the run never came so far.
        storage[5] = "41x2";
        const AreaConversion result =
            ConvertAreaLines(lines, fromHexOrOutOfMemory, kMostFromHex, BytesOf(storage), 4, control, {}, 1);
        EXPECT_EQ(result.text.bytes, "AB\r\nAB\r\nAB\r\nAB\r\nAB\r\n");
        EXPECT_EQ(FailureOf(result), "'$x2' is not a valid integer value");
    }
    std::vector<std::string> storage(100, "4142");
    LineViews lines;
    linesWith(storage, lines);
    // Cancelled before the conversion starts, and only after the runs above, which use the same
    // control.
    control.Cancel();
    EXPECT_THROW(ConvertAreaLines(lines, kToHex, kMostToHex, BytesOf(storage), 4, control, {}, 1),
                 JobCancelled);
}

TEST(ConvertAreaLines, AResultLargerThanItsBoundStopsInsteadOfWritingPastIt) {
    std::vector<std::string> storage{"41", "4142", "414243"};
    LineViews lines;
    for (const std::string& line : storage) lines.Add(line);
    // Room for the first two lines' results only.
    const MostResult tooLittle = [](std::size_t, std::size_t) { return std::size_t{3}; };
    JobControl control;
    const AreaConversion result = ConvertAreaLines(lines, kFromHex, tooLittle, 9, 1, control, {}, 1);
    // "A" and "AB" take 1 + 2 = 3 bytes of the bound, which leaves out the breaks; "ABC" would
    // bring it to 6. The lines that fit stay whole.
    EXPECT_EQ(result.text.bytes, "A\r\nAB\r\n");
    EXPECT_THROW(std::rethrow_exception(result.failure), std::logic_error);
}

TEST(DropLastBreak, AResultEndsWithoutABreakWhenEveryLineWasConverted) {
    struct Case {
        std::vector<std::string> lines;
        std::string text;  // what stays
        // A text that ends with CR LF has an empty last row, so "A\r\n" has starts 0 and 3.
        std::vector<std::size_t> rowStarts;
    };
    const Case cases[] = {
        {{}, "", {0}},
        {{"41", "42"}, "A\r\nB", {0, 3}},
        {{"41", ""}, "A\r\n", {0, 3}},      // reads as one line: the text cannot tell
        {{"410D0A"}, "A\r\n", {0, 3}},      // the line's own CR LF stays
        {{"41", "41x2"}, "A\r\n", {0, 3}},  // a failure: the line before it keeps its break
    };
    for (const Case& c : cases) {
        LineViews lines;
        for (const std::string& line : c.lines) lines.Add(line);
        JobControl control;
        AreaConversion result = ConvertAreaLines(lines, kFromHex, kMostFromHex, BytesOf(c.lines), 1, control);
        DropLastBreak(result);
        EXPECT_EQ(result.text.bytes, c.text) << ::testing::PrintToString(c.lines);
        EXPECT_EQ(result.text.rowStarts, c.rowStarts) << ::testing::PrintToString(c.lines);
        // Indexing the shortened text from the beginning must give the same starts, so the start
        // behind the dropped break has to go with it.
        EXPECT_EQ(result.text.rowStarts, IndexRows(c.text).rowStarts);
    }
}

}  // namespace
}  // namespace hexlines
