/*
 * Tests the text buffer's rows, edits, undo history and behaviour when memory runs out. Rows reads
 * the buffer's rows one by one, and the tests compare them with rows written out by hand or with
 * NaiveRows, which finds the breaks byte by byte. Larger edits are repeated on a plain string that
 * serves as the model. The out-of-memory test prepares a buffer, copies it for every attempt and
 * lets one allocation after another fail, then uses Reachable to compare text, rows and history.
 */
#include "text_buffer/text_buffer.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "failing_allocations.h"
#include "naive_rows.h"

namespace hexlines {
namespace {

using namespace std::string_literals;

// Copies the bytes of each row, so the result stays valid when the buffer is edited afterwards.
std::vector<std::string> Rows(const TextBuffer& buffer) {
    std::vector<std::string> rows;
    for (std::size_t row = 0; row < buffer.RowCount(); ++row) rows.emplace_back(buffer.RowBytes(row));
    return rows;
}

TEST(TextBuffer, RowsEndAtCrLfOnly) {
    struct Case {
        std::string bytes;
        std::vector<std::string> rows;
    };
    // There is one row more than there are breaks, so an empty text has one empty row and a final
    // break is followed by another. In "a\r\r\nb" the second CR pairs with the LF and the first
    // stays in its row. The case with zero bytes needs the s suffix, since a plain literal would
    // end at the first of them.
    const Case cases[] = {
        {"", {""}},
        {"ab", {"ab"}},
        {"ab\r\n", {"ab", ""}},
        {"\r\n", {"", ""}},
        {"a\rb\nc", {"a\rb\nc"}},
        {"a\r\r\nb\n\r\n", {"a\r", "b\n", ""}},
        {"\0\r\n\0"s, {"\0"s, "\0"s}},
    };
    for (const auto& c : cases) {
        TextBuffer buffer;
        buffer.SetBytes(c.bytes);
        EXPECT_EQ(Rows(buffer), c.rows) << c.bytes;
        std::size_t longest = 0;
        for (const std::string& row : c.rows) longest = std::max(longest, row.size());
        // The longest row is measured in bytes without its break.
        EXPECT_EQ(IndexRows(c.bytes).longestRow, longest) << c.bytes;
    }
}

TEST(TextBuffer, LongTextsAreIndexedAlikeOnEverySimdTarget) {
    // Pairs, lone CRs and LFs at every place of several vectors, indexed
    // whole and after a change at every offset.
    std::mt19937 random(5);
    // Pieces of 1, 2 and 13 bytes shift the breaks against the vector boundaries, and a "\r" drawn
    // before a "\n" makes a pair across two pieces.
    const std::string_view pieces[] = {"ab", "\r", "\n", "\r\n", "xyz0123456789"};
    std::string text;
    while (text.size() < 300) text += pieces[std::uniform_int_distribution<std::size_t>(0, 4)(random)];
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        // Limits Highway to this one target, so that the indexing code compiled for it runs even
        // where a better one would be chosen.
        hwy::SetSupportedTargetsForTest(target);
        SCOPED_TRACE(hwy::TargetName(target));
        TextBuffer buffer;
        buffer.SetBytes(text);
        ASSERT_EQ(Rows(buffer), testing::NaiveRows(text));
        // Replaces 50 bytes by the text's last 100, so the rows behind the change move as well.
        // The step of 7 shares no factor with 16, so within 16 steps the change has started at
        // every offset of a 16-byte block.
        for (std::size_t at = 0; at + 100 <= text.size(); at += 7) {
            TextBuffer changed;
            changed.SetBytes(text);
            const std::string with = text.substr(text.size() - 100);
            changed.Replace(at, at + 50, with);
            ASSERT_EQ(Rows(changed), testing::NaiveRows(text.substr(0, at) + with + text.substr(at + 50)))
                << at;
        }
    }
    // Zero gives the choice of target back to Highway for the tests that follow.
    hwy::SetSupportedTargetsForTest(0);
}

// A break belongs to the row it ends: positions 2 and 3, the first CR and LF, are still in row 0.
// Position 8 is the end of the text and lies in the empty last row.
TEST(TextBuffer, RowOfAPosition) {
    TextBuffer buffer;
    buffer.SetBytes("ab\r\ncd\r\n");
    const std::size_t rows[] = {0, 0, 0, 0, 1, 1, 1, 1, 2};
    for (std::size_t position = 0; position < 9; ++position)
        EXPECT_EQ(buffer.RowOf(position), rows[position]);
}

TEST(TextBuffer, EditsThatMakeOrBreakAPairReindexTheRows) {
    struct Case {
        std::string before;
        std::size_t from, to;
        std::string with;
        std::vector<std::string> rows;
    };
    // Pairs can form or break at the edges of an edit, so looking only at the inserted bytes would
    // miss them. In the last case the CR already in the text pairs with the first inserted LF,
    // which gives "x", "y" and an empty row.
    const Case cases[] = {
        {"a\rb", 3, 3, "\n", {"a\rb\n"}},    // LF not behind CR
        {"a\rb", 2, 2, "\n", {"a", "b"}},    // LF right behind CR
        {"a\rb", 2, 3, "\n", {"a", ""}},     // replacing b makes a pair
        {"a\r\nb", 2, 2, "x", {"a\rx\nb"}},  // typing between CR and LF breaks it
        {"a\r\nb", 1, 2, "", {"a\nb"}},      // deleting the CR
        {"ab", 1, 1, "\r\n\r\n", {"a", "", "b"}}, {"a\r\nb\r\nc", 1, 6, "", {"ac"}},
        {"x\r", 2, 2, "\ny\r\n", {"x", "y", ""}},
    };
    for (const auto& c : cases) {
        TextBuffer buffer;
        buffer.SetBytes(c.before);
        buffer.Replace(c.from, c.to, c.with);
        EXPECT_EQ(Rows(buffer), c.rows) << c.before << " @" << c.from;
    }
}

TEST(TextBuffer, UndoAndRedoRestoreTextAndRows) {
    TextBuffer buffer;
    buffer.SetBytes("ab");
    buffer.Replace(1, 1, "\r\n");
    buffer.Replace(0, 1, "");
    EXPECT_EQ(buffer.Bytes(), "\r\nb");
    // The returned change describes the undo as an edit of its own: the deleted "a" comes back, so
    // one byte was inserted at 0.
    TextBuffer::Change change = buffer.Undo();
    EXPECT_EQ(buffer.Bytes(), "a\r\nb");
    EXPECT_EQ(change.position, 0u);
    EXPECT_EQ(change.inserted, 1u);
    buffer.Undo();
    EXPECT_EQ(buffer.Bytes(), "ab");
    EXPECT_EQ(Rows(buffer), std::vector<std::string>{"ab"});
    EXPECT_FALSE(buffer.CanUndo());
    // Both edits are undone by now, and redo starts with the older one, the inserted break.
    buffer.Redo();
    EXPECT_EQ(Rows(buffer), (std::vector<std::string>{"a", "b"}));
    buffer.Replace(0, 0, "z");  // a new edit drops what could be redone
    EXPECT_FALSE(buffer.CanRedo());
}

TEST(TextBuffer, AWholeTextIndexedBeforehandIsOneUndoStep) {
    TextBuffer buffer;
    buffer.SetBytes("one\r\ntwo");
    // Made and undone only to leave a step to redo, which ReplaceAll must drop.
    buffer.Replace(0, 0, "z");
    buffer.Undo();
    const TextBuffer::Change change = buffer.ReplaceAll(IndexRows("new\r\nrows\r\n"));
    EXPECT_EQ(change.position, 0u);
    // The counts are bytes, breaks included: 3 + 2 + 3 removed, and 3 + 2 + 4 + 2 inserted.
    EXPECT_EQ(change.removed, 8u);
    EXPECT_EQ(change.inserted, 11u);
    EXPECT_EQ(Rows(buffer), (std::vector<std::string>{"new", "rows", ""}));
    EXPECT_FALSE(buffer.CanRedo());  // the step undone before is gone
    buffer.Undo();
    EXPECT_EQ(buffer.Bytes(), "one\r\ntwo");
    EXPECT_EQ(Rows(buffer), (std::vector<std::string>{"one", "two"}));
    EXPECT_FALSE(buffer.CanUndo());
    buffer.Redo();
    EXPECT_EQ(Rows(buffer), (std::vector<std::string>{"new", "rows", ""}));

    // Bytes indexed beforehand go in anywhere, their pairs and those they
    // make with their neighbours found.
    buffer.Replace(3, 4, IndexRows("\r\na\r\nb\r"));  // a CR for the CR: its LF pairs with the last
    EXPECT_EQ(buffer.Bytes(), "new\r\na\r\nb\r\nrows\r\n");
    EXPECT_EQ(Rows(buffer), (std::vector<std::string>{"new", "a", "b", "rows", ""}));
    buffer.Undo();
    EXPECT_EQ(Rows(buffer), (std::vector<std::string>{"new", "rows", ""}));
}

// MakeRowRoom prepares space for more rows apart from the buffer, and AdoptRowRoom takes it over.
// RowRoomBytes says how much would still have to be made, so 0 afterwards means the room was
// accepted.
TEST(TextBuffer, RoomForRowsMadeBeforehandIsTakenOnlyWhileTheRowsAreAsTheyWere) {
    std::string text, pasted;
    for (int i = 0; i < 100; ++i) text += "row\r\n";
    for (int i = 0; i < 300; ++i) pasted += "p\r\n";
    TextBuffer buffer;
    buffer.SetBytes(text);
    buffer.Replace(12, 12, "xy");  // the rows behind it hold a shift still to be added
    const std::size_t moreRows = 301;
    ASSERT_GT(buffer.RowRoomBytes(moreRows), 0u);
    buffer.AdoptRowRoom(buffer.MakeRowRoom(moreRows));
    EXPECT_EQ(buffer.RowRoomBytes(moreRows), 0u);  // taken
    // Taking the room must change no row, even with the shift from the edit above still pending.
    EXPECT_EQ(Rows(buffer), testing::NaiveRows(std::string(buffer.Bytes())));
    buffer.Replace(50, 50, IndexRows(pasted));
    EXPECT_EQ(Rows(buffer), testing::NaiveRows(std::string(buffer.Bytes())));

    // Made before an edit, it would bring back the rows as they were then.
    for (const bool edited : {false, true}) {
        const std::size_t rows = edited ? 10000 : 1000;  // more than the first room gave
        TextBuffer::RowRoom room = buffer.MakeRowRoom(rows);
        ASSERT_FALSE(room.rowStarts.empty());
        if (edited) buffer.Replace(0, 0, "a\r\n");
        buffer.AdoptRowRoom(std::move(room));
        EXPECT_EQ(buffer.RowRoomBytes(rows) == 0, !edited);
        EXPECT_EQ(Rows(buffer), testing::NaiveRows(std::string(buffer.Bytes())));
        // Takes back the large paste in the first pass and the small edit in the second, to show
        // that the history still fits the rows after a room was taken or refused.
        buffer.Undo();
        EXPECT_EQ(Rows(buffer), testing::NaiveRows(std::string(buffer.Bytes())));
    }
}

TEST(TextBuffer, TypingIsUndoneAsAWholeAndAnAreaWithoutUndoKeepsNothing) {
    TextBuffer buffer;
    constexpr auto kTyping = TextBuffer::Merge::kTyping;
    // Each of the three insertions starts where the one before it ended, which lets them join into
    // one step.
    buffer.Replace(0, 0, "a", kTyping);
    buffer.Replace(1, 1, "b", kTyping);
    buffer.Replace(2, 2, "c", kTyping);
    buffer.Replace(0, 0, "x");  // not typing: a step of its own
    buffer.Undo();
    EXPECT_EQ(buffer.Bytes(), "abc");
    buffer.Undo();
    EXPECT_EQ(buffer.Bytes(), "");

    TextBuffer output;
    // Without undo even typing, which would otherwise be gathered into a step, leaves nothing to
    // undo.
    output.SetUndoEnabled(false);
    output.Replace(0, 0, "z", kTyping);
    output.Replace(0, 0, "abc\r\n");
    EXPECT_FALSE(output.CanUndo());
    EXPECT_EQ(output.Bytes(), "abc\r\nz");
}

TEST(TextBuffer, ARunOfDeletesEitherWayIsUndoneAsAWholeAndNextUndoSaysWhatItWillDo) {
    constexpr auto kDeleting = TextBuffer::Merge::kDeleting;
    TextBuffer buffer;
    // The deletes take "d", "c" and "e" in turn and leave "abf". The first three touch the same
    // spot and become one step; the fourth takes "a" at position 0, away from it, and becomes a
    // second. So the first undo brings back only "a", and the next one "cde".
    buffer.SetBytes("abcdef");
    buffer.Replace(3, 4, "", kDeleting);  // Backspace behind "d", twice
    buffer.Replace(2, 3, "", kDeleting);
    buffer.Replace(2, 3, "", kDeleting);  // Delete at the caret, then before "f": not joined
    buffer.Replace(0, 1, "", kDeleting);
    EXPECT_EQ(buffer.Bytes(), "bf");
    // NextUndo only tells what the undo would do: nothing removed, one byte put in at 0. The text
    // changes with the Undo below.
    const TextBuffer::Change next = buffer.NextUndo();
    EXPECT_EQ(next.position, 0u);
    EXPECT_EQ(next.removed, 0u);
    EXPECT_EQ(next.inserted, 1u);
    buffer.Undo();
    EXPECT_EQ(buffer.Bytes(), "abf");
    buffer.Undo();
    EXPECT_EQ(buffer.Bytes(), "abcdef");
    EXPECT_FALSE(buffer.CanUndo());
    // Redoing the joined step removes all three bytes at once.
    EXPECT_EQ(buffer.NextRedo().removed, 3u);
    buffer.Redo();
    EXPECT_EQ(buffer.Bytes(), "abf");
}

// Everything a user can get back out of a buffer: its text, its rows and
// every text that undo and then redo lead through.
std::vector<std::string> Reachable(TextBuffer buffer) {
    // The buffer is taken by value, so walking through its history leaves the caller's as it was.
    std::vector<std::string> seen = Rows(buffer);
    // Noted before the loops, because each undo makes a redo possible and would hide whether there
    // was one at the start.
    seen.push_back(buffer.CanRedo() ? "can redo" : "cannot redo");
    while (buffer.CanUndo()) {
        buffer.Undo();
        seen.emplace_back(buffer.Bytes());
    }
    while (buffer.CanRedo()) {
        buffer.Redo();
        seen.emplace_back(buffer.Bytes());
    }
    return seen;
}

TEST(TextBuffer, EditsFarApartMoveNoRowTheyDoNotTouch) {
    // A text larger than the reach of an edit in place: keys at its start,
    // end and middle, a paste of many rows and its undo leave every other
    // row's bytes where they were, and the text and rows as a string has them.
    std::string text;
    for (int row = 0; row < 200'000; ++row) text += "row " + std::to_string(row) + " of the text\r\n";
    ASSERT_GT(text.size(), 2 * TextBuffer::kInPlaceReach);
    TextBuffer buffer;
    buffer.SetBytes(text);
    // The edits fall in rows 0, 100'000 and the empty last row, 200'000. Several of the watched
    // rows lie right beside them, where moving too much would show first.
    const std::size_t watched[] = {1, 1000, 99'999, 100'001, 150'000, 199'998};
    std::vector<const char*> where;
    // Keeps addresses, not contents: a row that was copied elsewhere would have the same bytes but
    // fail the comparison.
    for (const std::size_t row : watched) where.push_back(buffer.RowBytes(row).data());
    std::string pasted;
    for (int row = 0; row < 100'000; ++row) pasted += "pasted row " + std::to_string(row) + "\r\n";
    // Looks for each watched row at its present number: rows from rowsBefore on have moved down by
    // shift. After the paste of 100'000 rows, row 100'001 is found as row 200'001, still at its
    // old address.
    const auto keepsWatchedRows = [&](std::size_t rowsBefore, std::size_t shift) {
        for (std::size_t i = 0; i < std::size(watched); ++i) {
            const std::size_t row = watched[i] + (watched[i] >= rowsBefore ? shift : 0);
            EXPECT_EQ(buffer.RowBytes(row).data(), where[i]) << watched[i];
        }
    };
    // Taken before "x" goes in at the start, which is why the edits below use middle + 1 for the
    // same place.
    const std::size_t middle = buffer.RowStart(100'000);
    buffer.Replace(0, 0, "x");
    text.insert(0, "x");
    buffer.Replace(buffer.Size(), buffer.Size(), "y");
    text += "y";
    buffer.Replace(middle + 1, middle + 1, "z");
    text.insert(middle + 1, "z");
    keepsWatchedRows(0, 0);
    buffer.Replace(middle + 1, middle + 1, IndexRows(pasted));
    text.insert(middle + 1, pasted);
    ASSERT_GT(pasted.size(), TextBuffer::kInPlaceReach);  // kept as it came
    keepsWatchedRows(100'001, 100'000);
    EXPECT_EQ(buffer.Copy(0, buffer.Size()), text);
    EXPECT_EQ(Rows(buffer), testing::NaiveRows(text));
    buffer.Undo();
    // Saved before the paste is erased from the model, to compare with after the redo.
    const std::string withPaste = text;
    text.erase(middle + 1, pasted.size());
    keepsWatchedRows(0, 0);
    EXPECT_EQ(buffer.Copy(0, buffer.Size()), text);
    EXPECT_EQ(Rows(buffer), testing::NaiveRows(text));
    // The paste taken out is kept as it lay and comes back whole.
    buffer.Redo();
    keepsWatchedRows(100'001, 100'000);
    EXPECT_EQ(buffer.Copy(0, buffer.Size()), withPaste);
    EXPECT_EQ(Rows(buffer), testing::NaiveRows(withPaste));
    buffer.Undo();
    EXPECT_EQ(buffer.Bytes(), text);
    EXPECT_EQ(Rows(buffer), testing::NaiveRows(text));
}

TEST(TextBuffer, AChangeThatRunsOutOfMemoryLeavesTextRowsAndHistoryAsTheyWere) {
    constexpr auto kTyping = TextBuffer::Merge::kTyping;
    constexpr auto kDeleting = TextBuffer::Merge::kDeleting;
    const std::string text = "the first row of the text\r\nthe second row, a little longer\r\nthe last";
    // Leaves one step to undo and one to redo, so that a failed change can be seen to keep both.
    const auto withRedo = [&](TextBuffer& buffer) {
        buffer.SetBytes(text);
        buffer.Replace(4, 4, "newly inserted bytes\r\n");
        buffer.Replace(0, 3, "THE FIRST WORD REPLACED");
        buffer.Undo();
    };
    // The 12 bytes typed at 10 end at 22, where the case that types on continues, so that change
    // extends an existing step.
    const auto afterTyping = [&](TextBuffer& buffer) {
        buffer.SetBytes(text);
        buffer.Replace(10, 10, "typed before", kTyping);
    };
    // Two backspaces leave the caret at 39. The cases that follow delete just before or just
    // behind it, and so extend this step.
    const auto afterDeleting = [&](TextBuffer& buffer) {
        buffer.SetBytes(text);
        buffer.Replace(40, 41, "", kDeleting);
        buffer.Replace(39, 40, "", kDeleting);
    };
    struct Case {
        const char* name;
        std::function<void(TextBuffer&)> setUp;
        std::function<void(TextBuffer&)> change;
    };
    const Case cases[] = {
        {"new text", withRedo, [&](TextBuffer& b) { b.SetBytes(text + text); }},
        {"insertion with breaks", withRedo,
         [](TextBuffer& b) { b.Replace(30, 30, "\r\na row put in the middle of the text\r\n"); }},
        {"a break made of a lone CR and LF", withRedo,
         [](TextBuffer& b) { b.Replace(1, 1, "\na lone LF after the T\r"); }},
        {"whole text", withRedo, [](TextBuffer& b) { b.Replace(0, b.Size(), "all of it replaced by this"); }},
        {"deletion", withRedo, [](TextBuffer& b) { b.Replace(5, 50, ""); }},
        {"undo", withRedo, [](TextBuffer& b) { b.Undo(); }},
        {"redo", withRedo, [](TextBuffer& b) { b.Redo(); }},
        {"typing on", afterTyping,
         [](TextBuffer& b) { b.Replace(22, 22, " and some more typed after", kTyping); }},
        {"backspace on", afterDeleting, [](TextBuffer& b) { b.Replace(38, 39, "", kDeleting); }},
        {"delete on", afterDeleting, [](TextBuffer& b) { b.Replace(39, 40, "", kDeleting); }},
        {"redo gone", withRedo, [](TextBuffer& b) { b.Replace(2, 2, "a new step drops the redo"); }},
        {"whole text indexed beforehand", withRedo,
         [](TextBuffer& b) { b.ReplaceAll(IndexRows("a text\r\nindexed by a job")); }},
    };
    // In place near the last edit, and in new pieces (an insertion with
    // rows kept as it came) when the reach is nothing.
    for (const std::size_t reach : {TextBuffer::kInPlaceReach, std::size_t{0}})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(reach);
            TextBuffer before(reach);
            c.setUp(before);
            // The copy receives the change with no failure, as the result to expect whenever the
            // change succeeds.
            TextBuffer expected = before;
            std::size_t allocations = 0;
            {
                // Number 0 fails nothing, so this run only counts the allocations of one byte or
                // more. The count is read inside the block, before allocations made elsewhere in
                // the test can add to it.
                const testing::FailingAllocations counting(0, 1);
                c.change(expected);
                allocations = counting.Count();
            }
            for (std::size_t failAt = 1; failAt <= allocations; ++failAt) {
                SCOPED_TRACE(failAt);
                // Copied before failures are armed, so the copy's own allocations neither fail nor
                // shift the numbering.
                TextBuffer buffer = before;
                bool threw = false;
                {
                    // Lives only for the change: the comparisons below allocate too and must not
                    // run into the failure.
                    const testing::FailingAllocations failing(failAt, 1);
                    try {
                        c.change(buffer);
                    } catch (const std::bad_alloc&) {
                        threw = true;
                    }
                }
                // A change that throws must leave the buffer as if it had not been tried, undo and
                // redo included. One that does not throw must be complete, even if it met the
                // failed allocation and managed without it.
                if (threw) {
                    EXPECT_EQ(Reachable(buffer), Reachable(before));
                } else {
                    EXPECT_EQ(Reachable(buffer), Reachable(expected));  // the failure came to no harm
                }
            }
        }
}

}  // namespace
}  // namespace hexlines
