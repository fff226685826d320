/*
 * Checks that an area's text, handed out in pieces, has the chosen break between its lines while
 * CR LF pairs decoded from a line's own bytes stay as they are. The text alone cannot tell the two
 * apart, so Convert keeps the rows of each line beside it, and AreaTextPieces is built from both.
 * A reader calls Next until it gives an empty piece, which means the end; a second pass takes a
 * new object.
 */
#include "commands/area_text_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "area_lines.h"
#include "commands/area_conversion.h"
#include "commands/line_commands.h"

namespace hexlines {
namespace {

using namespace std::string_literals;

// Every piece, joined.
std::string AllPieces(AreaTextPieces& pieces) {
    std::string all;
    for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) all.append(piece);
    return all;
}

// "Hex -> String" of the lines as the window makes it, and the lines it
// decodes joined by `lineBreak`, with one behind the last when asked.
struct Result {
    // Both members have to come from the same conversion, since the rows are positions in this
    // text.
    TextBuffer text;
    LineRows lineRows;
};
void Convert(const std::vector<std::string>& hexLines, bool lastLineBreak, Result& result) {
    LineViews lines;
    std::size_t bytes = 0;
    for (const std::string& line : hexLines) {
        lines.Add(line);
        bytes += line.size();
    }
    JobControl control;
    AreaConversion conversion = ConvertAreaLines(
        lines, [](const InputLineList& in, OutputLineList& out) { HexLinesToString(in, 1, out); },
        [](std::size_t count, std::size_t size) { return size + count * kErrorLinePrefix.size(); }, bytes, 1,
        control);
    // This has to come before the moves below, as it works on the conversion's text and rows.
    if (!lastLineBreak) DropLastBreak(conversion);
    result.text.SetBytes(std::move(conversion.text));
    result.lineRows = std::move(conversion.lineRows);
}

TEST(AreaTextPieces, BreaksBetweenLinesTakeTheStyleALinesOwnCrLfStays) {
    struct Case {
        std::vector<std::string> hexLines;
        bool lastLineBreak;
        // A std::string with its length, because one case holds a NUL byte, which the s suffix on
        // the literal keeps.
        std::string lf;  // saved with LF breaks
        std::string crLf;
    };
    // For "410D" and "0A42" the bytes are "A\r" and "\nB". With LF breaks that gives "A\r\n\nB\n",
    // where the first CR LF is half a line's byte and half a break. With CR LF it is
    // "A\r\r\n\nB\r\n".
    const Case cases[] = {
        {{}, false, "", ""},
        {{}, true, "", ""},
        {{"61"}, false, "a", "a"},
        {{"61"}, true, "a\n", "a\r\n"},
        {{""}, true, "\n", "\r\n"},
        {{"", ""}, true, "\n\n", "\r\n\r\n"},
        {{"61", "62"}, false, "a\nb", "a\r\nb"},
        {{"61", "62"}, true, "a\nb\n", "a\r\nb\r\n"},
        // Decoded CR LF pairs, lone CRs and LFs are the lines' bytes.
        {{"410D0A42", "43"}, false, "A\r\nB\nC", "A\r\nB\r\nC"},
        {{"78", "410D0A0D0A42", "79", "430D0A"},
         true,
         "x\nA\r\n\r\nB\ny\nC\r\n\n",
         "x\r\nA\r\n\r\nB\r\ny\r\nC\r\n\r\n"},
        {{"0D0A"}, false, "\r\n", "\r\n"},
        {{"410D", "0A42"}, true, "A\r\n\nB\n", "A\r\r\n\nB\r\n"},
        {{"0D", "0A", "00"}, false, "\r\n\n\n\0"s, "\r\r\n\n\r\n\0"s},
        {{"zz", "41"}, true, "-- Error --:zz\nA\n", "-- Error --:zz\r\nA\r\n"},
    };
    for (const Case& c : cases) {
        Result result;
        Convert(c.hexLines, c.lastLineBreak, result);
        for (const auto& [style, expected] :
             {std::pair(LineBreakStyle::kLf, c.lf), std::pair(LineBreakStyle::kCrLf, c.crLf)}) {
            // Any piece size gives the same bytes, none larger than it.
            for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                                 std::size_t{5}, AreaTextPieces::kPieceBytes}) {
                AreaTextPieces pieces(result.text, result.lineRows, style, pieceBytes);
                // The size is right before the first piece is taken, so it can serve as a total
                // for progress.
                EXPECT_EQ(pieces.Size(), expected.size());
                std::string all;
                for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
                    // A CR LF break may come as one piece of two bytes even when the piece size is
                    // 1, hence the lower limit of 2.
                    EXPECT_LE(piece.size(), std::max<std::size_t>(pieceBytes, 2));
                    all.append(piece);
                }
                EXPECT_EQ(all, expected) << ::testing::PrintToString(c.hexLines) << ' ' << pieceBytes;
                // Asking again after the end still gives an empty piece and does not start over.
                EXPECT_TRUE(pieces.Next().empty());
            }
        }
    }
}

TEST(AreaTextPieces, ALargeTextComesInPiecesOfTheirSize) {
    std::vector<std::string> hexLines(100'000, "41424344");
    // One line with a CR LF of its own far inside the text, so that the exception is met between
    // ordinary breaks.
    hexLines[500] = "410D0A42";
    Result result;
    Convert(hexLines, true, result);
    std::string expected;
    for (const std::string& line : hexLines) expected += (line == "41424344" ? "ABCD"s : "A\r\nB"s) + "\n";
    // With LF breaks each line takes five bytes, 500,000 in all, so pieces of 4096 bytes need at
    // least 123 calls.
    AreaTextPieces pieces(result.text, result.lineRows, LineBreakStyle::kLf, 4096);
    std::vector<std::size_t> sizes;
    std::string all;
    for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
        sizes.push_back(piece.size());
        all.append(piece);
    }
    EXPECT_EQ(all, expected);
    // Full pieces but for the last: a break that would not fit waits for
    // the next one.
    for (std::size_t i = 0; i + 1 < sizes.size(); ++i) EXPECT_GE(sizes[i], 4095u) << i;
    // The buffer already holds CR LF between the lines, so this style must give its bytes
    // unchanged.
    AreaTextPieces same(result.text, result.lineRows, LineBreakStyle::kCrLf);
    EXPECT_EQ(AllPieces(same), result.text.Bytes());
}

}  // namespace
}  // namespace hexlines
