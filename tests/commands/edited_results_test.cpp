// The results that follow an input's edits: which rows an edit names (the
// editing core's row changes), which results are made again, and where the
// others move, against every row converted afresh.
#include "commands/edited_results.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../text_view/fixed_cells.h"
#include "codec/hex_format.h"
#include "commands/line_commands.h"
#include "followed_results.h"
#include "text_view/edit_session.h"

namespace hexlines {
namespace {

struct Direction {
    const char* name;
    LineCommand command;
    MostResult mostResult;
};

std::vector<Direction> Directions() {
    const auto toText = [](std::int32_t start, HexFormat format) {
        return Direction{
            "to text",
            [=](const InputLineList& in, OutputLineList& out) {
                HexLinesToStringEveryLine(in, start, out, format);
            },
            [](std::size_t lines, std::size_t bytes) { return bytes + lines * kErrorLinePrefix.size(); }};
    };
    const auto toHex = [](HexStyle style) {
        return Direction{
            "to hex", [=](const InputLineList& in, OutputLineList& out) { StringLinesToHex(in, out, style); },
            [=](std::size_t lines, std::size_t bytes) { return FormattedHexLinesSize(lines, bytes, style); }};
    };
    return {toText(1, HexFormat::kPlain), toText(3, HexFormat::kPlain), toText(1, HexFormat::kSpaced),
            toHex({}), toHex({HexFormat::kDump, true})};
}

// The followed result is the fresh one, byte for byte and row for row.
void ExpectFresh(const EditSession& session, const FollowedResults& followed, const Direction& direction) {
    const std::string input(session.Buffer().Bytes());
    const FreshResults fresh = ConvertEveryRow(input, direction.command);
    ASSERT_EQ(std::string(followed.Output().Bytes()), fresh.text) << direction.name << " of " << input;
    for (std::size_t row = 0; row < fresh.firstRows.size(); ++row)
        ASSERT_EQ(followed.Rows().RowsOf(row).first, fresh.firstRows[row])
            << direction.name << " row " << row;
}

class EditedResultsTest : public ::testing::Test {
protected:
    FixedCells cells_;
    EditSession session_{std::make_shared<const CodePage>("UTF-8"), cells_};
};

// Each edit as the keys make it; the results it must leave, as every row
// converted afresh gives them, for a command that gives a row more than one
// row (0D0A), error lines and empty results.
TEST_F(EditedResultsTest, EditsOfEveryShapeLeaveTheResultsOfEveryRowFresh) {
    for (const Direction& direction : Directions()) {
        session_.SetBytes(std::string("41\r\n410D0A42\r\n4x\r\n\r\n0x43\r\n"));
        FollowedResults followed(session_.Buffer(), direction.command, direction.mostResult);
        ExpectFresh(session_, followed, direction);
        struct Edit {
            std::size_t from, to;
            std::string with;
        };
        const Edit edits[] = {
            {2, 2, "42"},              // typed in a row
            {0, 0, "\r\n"},            // a row opened before the first
            {4, 8, ""},                // rows joined
            {6, 6, "0D0A\r\n44\r\n"},  // rows pasted in the middle
            {3, 4, "\n"},              // a CR LF made of a lone CR and a LF
            {0, 0, "\r"},              // and split again
        };
        for (const Edit& edit : edits) {
            const std::size_t to = std::min(edit.to, session_.Buffer().Size());
            const std::size_t from = std::min(edit.from, to);
            const EditUpdate update = session_.Replace(from, to, edit.with);
            ASSERT_TRUE(update.rows);
            followed.Follow(session_.Buffer(), *update.rows);
            ExpectFresh(session_, followed, direction);
        }
        // Undo and redo name their rows too; the whole text anew all of them.
        for (int i = 0; i < 3; ++i) followed.Follow(session_.Buffer(), *session_.Undo().rows);
        ExpectFresh(session_, followed, direction);
        followed.Follow(session_.Buffer(), *session_.Redo().rows);
        ExpectFresh(session_, followed, direction);
        followed.Follow(session_.Buffer(), *session_.SetBytes(std::string("0D0A")).rows);
        ExpectFresh(session_, followed, direction);
    }
}

// Only the edited rows are converted again: the results around them keep
// their bytes where they are, and the rows behind move by what was added.
TEST_F(EditedResultsTest, AnEditNamesOnlyItsRowsAndTheirResults) {
    session_.SetBytes(std::string("41\r\n42\r\n0D0A\r\n43"));
    const Direction direction = Directions()[0];
    FollowedResults followed(session_.Buffer(), direction.command, direction.mostResult);
    const EditUpdate typed = session_.Replace(6, 6, "44");  // "4244"
    EXPECT_EQ(*typed.rows, (RowChange{1, 1, 1}));
    const EditUpdate opened = session_.Replace(0, 0, "45\r\n46\r\n");
    EXPECT_EQ(*opened.rows, (RowChange{0, 1, 3}));
    const EditUpdate joined = session_.Replace(6, 8, "");  // "46" and "41" joined
    EXPECT_EQ(*joined.rows, (RowChange{1, 2, 1}));
    // A CR LF made at the change's end, by new bytes or by bytes removed,
    // ends the row there: the bytes behind it make a row of their own.
    session_.SetBytes(std::string("A\n0DA"));
    EXPECT_EQ(*session_.Replace(0, 1, "\r").rows, (RowChange{0, 1, 2}));
    session_.SetBytes(std::string("A\rX\nB"));
    EXPECT_EQ(*session_.Replace(2, 3, "").rows, (RowChange{0, 1, 2}));

    // Input rows 2 and 3 of "41\r\n42\r\n0D0A\r\n43": the output's bytes of
    // "B" (row 1) to the end of the two empty rows of 0D0A's result.
    session_.SetBytes(std::string("41\r\n42\r\n0D0A\r\n43"));
    FollowedResults again(session_.Buffer(), direction.command, direction.mostResult);
    ASSERT_EQ(std::string(again.Output().Bytes()), "A\r\nB\r\n\r\n\r\nC");
    EXPECT_EQ(ResultBytesOf(again.Output(), again.Rows(), 1, 2), (std::pair<std::size_t, std::size_t>{3, 8}));
    EXPECT_EQ(ResultBytesOf(again.Output(), again.Rows(), 3, 1),
              (std::pair<std::size_t, std::size_t>{10, 11}));
    JobControl control;
    const EditedResults edited =
        ConvertEditedRows(session_.Buffer(), RowChange{3, 1, 1}, again.Output(), again.Rows(),
                          direction.command, direction.mostResult, 1, control);
    EXPECT_EQ(edited.results.text.bytes, "C");  // the one row converted, no break behind it
    EXPECT_EQ(edited.from, 10u);
}

TEST(HexLinesToStringEveryLineTest, APairThatIsNoHexNumberGivesItsErrorLineAndTheRunGoesOn) {
    const LineViews input({"41", "41x2", "  0x0x41 ", "6a", "42"});
    CollectedLines everyLine;
    EXPECT_EQ(HexLinesToStringEveryLine(input, 1, everyLine), 3u);
    EXPECT_EQ(everyLine.lines, (std::vector<std::string>{"A", "-- Error --:41x2", "-- Error --:0x0x41",
                                                         "-- Error --:6a", "B"}));
    // The start cuts the text the error line shows, as the button's run does.
    CollectedLines cut;
    HexLinesToStringEveryLine(LineViews({"4141x2"}), 3, cut);
    EXPECT_EQ(cut.lines, (std::vector<std::string>{"-- Error --:41x2"}));
}

TEST(LineRowsTest, ReplacedLinesMoveTheRowsBehindThem) {
    LineRows rows;
    rows.AddExtraRows(1, 2);
    rows.AddExtraRows(5, 1);
    LineRows added;
    added.AddExtraRows(1, 3);
    rows.Replace(1, 2, 3, added);  // lines 1 and 2 give way to three, the second of them 4 rows
    // Line 1 one row, line 2 four rows, line 3 one, line 4 (was 3)...
    EXPECT_EQ(rows.RowsOf(2), (std::pair<std::size_t, std::size_t>{2, 5}));
    EXPECT_EQ(rows.RowsOf(4), (std::pair<std::size_t, std::size_t>{7, 7}));
    EXPECT_EQ(rows.RowsOf(6), (std::pair<std::size_t, std::size_t>{9, 10}));  // was line 5
    EXPECT_EQ(rows.LineOfRow(10), 6u);
    rows.Replace(0, 7, 1, LineRows());
    EXPECT_EQ(rows, LineRows());
}

}  // namespace
}  // namespace hexlines
