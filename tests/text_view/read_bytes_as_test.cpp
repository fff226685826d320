// An area's bytes read anew in another code page: the bytes, the rows and
// the history stay, the characters and the caret's boundaries are the new
// code page's.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixed_cells.h"
#include "text_view/edit_session.h"

namespace hexlines {
namespace {

using namespace std::string_literals;

TEST(EditSession, BytesReadAnewKeepTheTextRowsAndHistoryWithTheCaretOnANewBoundary) {
    const auto utf8 = std::make_shared<const CodePage>("UTF-8");
    const auto cp949 = std::make_shared<const CodePage>("949");
    FixedCells cells;
    EditSession session(utf8, cells);
    // 한글 in CP949, then a second row: under UTF-8 the first row holds a
    // mark, one character (U+0471) and a mark.
    const std::string text = "\xC7\xD1\xB1\xDB\r\nab";
    session.SetBytes("typed");
    session.Replace(0, 5, text);
    session.SetReportTexts(true);
    session.Select(1, 3);  // inside 한 and 글 as 949 reads them
    ASSERT_EQ(session.Anchor(), 1u);
    EXPECT_EQ(session.Offsets().CharacterCount(), 3 + 1 + 2);

    const EditUpdate update = session.ReadBytesAs(cp949);
    EXPECT_EQ(session.Buffer().Bytes(), text);
    EXPECT_EQ(session.Buffer().RowCount(), 2u);
    EXPECT_EQ(&session.Layout().codePage(), cp949.get());
    EXPECT_EQ(session.Offsets().CharacterCount(), 2 + 1 + 2);  // 한글, the break, "ab"
    EXPECT_EQ(session.Geometry().XOf(0, 4), 4 * FixedCells::kCell);
    EXPECT_EQ(session.Anchor(), 0u);  // at the start of 한
    EXPECT_EQ(session.Cursor(), 2u);  // of 글
    EXPECT_TRUE(update.textChanged);
    EXPECT_TRUE(update.selectionChanged);
    EXPECT_EQ(update.firstRow, 0u);
    EXPECT_EQ(update.lastRow, EditUpdate::kToEnd);
    ASSERT_TRUE(update.accessibleChange.has_value());
    EXPECT_EQ(update.accessibleChange->removed, u"\uFFFD\u0471\uFFFD\nab");
    EXPECT_EQ(update.accessibleChange->inserted, u"\uD55C\uAE00\nab");

    // The history is bytes: undo gives back what was there, redo the text.
    ASSERT_TRUE(session.CanUndo());
    session.Undo();
    EXPECT_EQ(session.Buffer().Bytes(), "typed");
    session.Redo();
    EXPECT_EQ(session.Buffer().Bytes(), text);
    EXPECT_EQ(session.Offsets().CharacterCount(), 5);
}

}  // namespace
}  // namespace hexlines
