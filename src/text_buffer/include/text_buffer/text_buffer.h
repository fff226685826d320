#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_buffer/piece_store.h"

namespace hexlines {

// A whole text with its row starts already found: everything a text area
// needs to take it over made ready, so that taking it over cannot fail.
struct IndexedBytes {
    std::string bytes;
    std::vector<std::size_t> rowStarts;
    // The bytes of the longest row, without its CR LF: the view's first
    // guess at its width, found beforehand too.
    std::size_t longestRow = 0;
};
// May fail for want of memory (std::bad_alloc), with `bytes` lost.
IndexedBytes IndexRows(std::string bytes);

// The rows a change of a text replaced: `removed` rows from row `first` on
// gave way to `added` rows. Both counts are at least 1, as every change
// lies in at least one row (an insertion into a row replaces that row).
struct RowChange {
    std::size_t first = 0;
    std::size_t removed = 1;
    std::size_t added = 1;
    bool operator==(const RowChange&) const = default;
};

// The bytes of a text area and where its rows start. A row ends at the pair
// CR LF only; a lone CR or LF is row content. The text "" has one empty row,
// "ab\r\n" two rows ("ab" and an empty one). Edits are kept for undo and redo.
// Every change either happens whole or, when memory runs out (std::bad_alloc),
// leaves the text, its rows and its history exactly as they were.
//
// The bytes lie in pieces (see PieceStore): an edit near the last one is
// made in a gap there, one anywhere else copies only the rows it touches, so
// that typing or pasting anywhere in a text of any size moves little. The
// row starts behind the last edit keep a shift still to be added. Reading a
// row closes the gap where it lies inside the row; SettleGap() moves it out
// of every row, after which reads move nothing until the next edit (another
// thread may then read rows).
class TextBuffer {
public:
    // How far from the last edit an edit is still made in its gap.
    static constexpr std::size_t kInPlaceReach = std::size_t{1} << 20;

    // A change made by Replace, Undo or Redo: `removed` bytes at `position`
    // were replaced by `inserted` bytes.
    struct Change {
        std::size_t position = 0;
        std::size_t removed = 0;
        std::size_t inserted = 0;
    };

    // `inPlaceReach` other than kInPlaceReach: for tests of the pieces.
    explicit TextBuffer(std::size_t inPlaceReach = kInPlaceReach);

    // The whole text, contiguous: the pieces are joined into one first when
    // there are several, which may throw std::bad_alloc (nothing changed).
    std::string_view Bytes() const { return store_.Whole(); }
    std::size_t Size() const { return store_.Size(); }
    char At(std::size_t position) const { return store_.At(position); }
    // The bytes [from, to), copied.
    std::string Copy(std::size_t from, std::size_t to) const { return store_.Copy(from, to); }
    // The whole text as it lies, without moving it.
    std::vector<std::string_view> Pieces() const { return store_.Pieces(); }

    // Replaces the whole text and forgets the undo history.
    void SetBytes(std::string bytes) { SetBytes(IndexRows(std::move(bytes))); }
    void SetBytes(IndexedBytes text) noexcept;

    std::size_t RowCount() const { return rowStarts_.size(); }
    std::size_t RowStart(std::size_t row) const {
        return row < shiftFrom_ ? rowStarts_[row] : rowStarts_[row] + shift_;
    }
    // Where the row's content ends, before its CR LF.
    std::size_t RowEnd(std::size_t row) const;
    // The row's bytes, contiguous: the gap leaves the row first.
    std::string_view RowBytes(std::size_t row) const;
    // The row holding `position` (a position right after a CR LF starts the
    // next row).
    std::size_t RowOf(std::size_t position) const;
    // Moves the gap to the start of the row behind the one it lies in (or
    // the text's end): then every row, and every piece of Pieces() is cut
    // at a row start.
    void SettleGap() const;

    // How an edit joins the undo step before it, so that a run of typing
    // or of deleting is undone as a whole, as in Qt's editors.
    enum class Merge {
        kNone,
        kTyping,    // an insertion right behind the previous typed one
        kDeleting,  // a removal right before or at the previous deleted one
    };

    // Replaces the bytes [from, to) with `with` as one undo step, or as part
    // of the previous one as `merge` allows. Replacing the whole text takes
    // `with` over without a copy.
    Change Replace(std::size_t from, std::size_t to, std::string with, Merge merge = Merge::kNone);

    // The same for bytes indexed beforehand (by a job, say): their own row
    // starts are not looked for again, and the whole text goes into the
    // history as it is (see ReplaceAll).
    Change Replace(std::size_t from, std::size_t to, IndexedBytes with);

    // Replaces the whole text with `text`, indexed beforehand, as one undo
    // step: the old text moves into the step, nothing is copied or scanned.
    // Throws std::bad_alloc, with nothing changed, when memory runs out.
    Change ReplaceAll(IndexedBytes text);

    // The row index with room for `moreRows` rows more, made beforehand
    // where it may take long (a job, while the text does not change):
    // growing an index of millions of rows is most of a large paste's time
    // on the window's thread. Empty when the index has that room already.
    // May fail for want of memory (std::bad_alloc).
    struct RowRoom {
        std::vector<std::size_t> rowStarts;  // the index as it was, with room
        std::uint64_t rowsVersion = 0;
    };
    RowRoom MakeRowRoom(std::size_t moreRows) const;
    // The bytes MakeRowRoom(moreRows) allocates: 0 when there is room.
    std::size_t RowRoomBytes(std::size_t moreRows) const;
    // Takes the room over when the rows are still as they were when it was
    // made; otherwise the next edit grows the index itself.
    void AdoptRowRoom(RowRoom room) noexcept;

    void SetUndoEnabled(bool enabled);
    bool CanUndo() const { return undone_ < steps_.size(); }
    bool CanRedo() const { return undone_ > 0; }
    // Each gives the change it made, for the caret.
    Change Undo();
    Change Redo();
    // The change Undo or Redo would make, before it is made.
    Change NextUndo() const;
    Change NextRedo() const;

private:
    // A step keeps only the bytes that are not in the text: those it
    // removed while it is done, those it inserted once it is undone.
    // A step that replaced the whole text keeps the other text whole
    // instead, with its rows: undoing and redoing it swap the two.
    struct WholeText {
        PieceStore store;
        std::vector<std::size_t> rowStarts;
    };
    struct Step {
        std::size_t position;
        std::size_t removedLength;
        std::size_t insertedLength;
        std::string saved;
        std::optional<WholeText> whole;
        // Instead of `saved`, once undo or redo took out more bytes than an
        // edit in place reaches: kept as the pieces held them, not copied,
        // with their row starts (as IndexRows gives them).
        std::optional<std::vector<PieceStore::SharedBytes>> savedViews;
        std::vector<std::size_t> savedStarts;
        // The row starts of the step's bytes in the text, kept when they
        // are more than an edit in place reaches and were indexed anyway (a
        // paste's, or those a redo put back): taking them out again then
        // scans and copies none. Empty when not kept.
        std::vector<std::size_t> textStarts;
    };

    Change Replace(std::size_t from, std::size_t to, std::string& with, std::vector<std::size_t>* withStarts,
                   Merge merge);
    // Replaces [from, to) with `with`, taking it over when it is the whole
    // text; when memory runs out, the text and its rows are as they were.
    // `withStarts`, when given, are IndexRows(with)'s row starts.
    // `views`, when given, are the new bytes instead of `with`, and
    // `withStarts` their row starts.
    void ApplyReplace(std::size_t from, std::size_t to, std::string& with,
                      std::vector<std::size_t>* withStarts,
                      const std::vector<PieceStore::SharedBytes>* views = nullptr);
    // The row starts of the text's bytes [from, from + length) as
    // IndexRows would give them for those bytes alone.
    std::vector<std::size_t> RowStartsWithin(std::size_t from, std::size_t length) const;
    // The row starts from `row` on hold the shift; those before do not.
    void MoveShiftTo(std::size_t row);
    // Swaps the text and its rows with a whole-text step's.
    Change SwapWhole(Step& step, Change change) noexcept;
    // Undo's and Redo's change: the step's saved bytes replace the `length`
    // bytes at its position, which the step keeps instead.
    void SwapStepBytes(Step& step, std::size_t length);
    // `bytes` and their row starts become the text, with no gap.
    void TakeOver(std::string bytes, std::vector<std::size_t> rowStarts) noexcept;

    std::size_t inPlaceReach_;
    mutable PieceStore store_;
    // Row starts; those from shiftFrom_ on still lack shift_ (added modulo
    // 2^N, which undoes a shrink).
    std::vector<std::size_t> rowStarts_;
    std::size_t shiftFrom_ = 0;
    std::size_t shift_ = 0;
    std::uint64_t rowsVersion_ = 0;  // counts the changes to the three above
    bool undoEnabled_ = true;
    // steps_[0 .. size - undone_) are done; the rest can be redone.
    std::vector<Step> steps_;
    std::size_t undone_ = 0;
    Merge lastMerge_ = Merge::kNone;  // how the last step may be joined
};

}  // namespace hexlines
