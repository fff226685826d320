#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "text_buffer/text_buffer.h"
#include "text_view/cell_layout.h"
#include "text_view/motion.h"
#include "text_view/row_geometry.h"
#include "text_view/text_offsets.h"

namespace hexlines {

// What the keys of a text area do, by name; the widget keeps the one table
// from its toolkit's key sequences to these. The selecting actions stand in
// the order of the moving ones.
enum class EditAction {
    kMoveNextCharacter,
    kMovePreviousCharacter,
    kMoveNextWord,
    kMovePreviousWord,
    kMoveNextRow,
    kMovePreviousRow,
    kMoveNextPage,
    kMovePreviousPage,
    kMoveRowStart,
    kMoveRowEnd,
    kMoveTextStart,
    kMoveTextEnd,
    kSelectNextCharacter,
    kSelectPreviousCharacter,
    kSelectNextWord,
    kSelectPreviousWord,
    kSelectNextRow,
    kSelectPreviousRow,
    kSelectNextPage,
    kSelectPreviousPage,
    kSelectRowStart,
    kSelectRowEnd,
    kSelectTextStart,
    kSelectTextEnd,
    kSelectAll,
    kDeletePreviousCharacter,
    kDeleteNextCharacter,
    kDeletePreviousWord,
    kDeleteNextWord,
    kInsertLineBreak,
    kUndo,
    kRedo,
};

// Whether an action changes the text (and so does nothing in a read-only area).
bool IsEditingAction(EditAction action);
// Whether an action moves the caret with the selection's anchor kept.
bool IsSelectingAction(EditAction action);

// A change of the text as a screen reader reads it: at `offset` (UTF-16
// units, rows joined by "\n") the units `removed` gave way to `inserted`.
// A text longer than kLongestText units (a large result or paste) is
// reported by its first kLongestText units: more than anyone has read out,
// and the whole of it would cost the screen reader's bus many times the
// conversion. The area's text interface still gives all of it.
struct AccessibleTextChange {
    static constexpr std::size_t kLongestText = std::size_t{1} << 16;
    std::int64_t offset = 0;
    std::u16string removed;
    std::u16string inserted;
};

// What an operation of the session changed, for the widget to repaint,
// scroll and tell: the session never calls the widget.
struct EditUpdate {
    static constexpr std::size_t kToEnd = std::numeric_limits<std::size_t>::max();

    // Rows to paint again, both included; lastRow kToEnd for all behind.
    std::size_t firstRow = kToEnd;
    std::size_t lastRow = 0;
    bool textChanged = false;
    bool caretMoved = false;
    bool selectionChanged = false;
    // The caret should be brought into view (a move or edit by the user).
    bool revealCaret = false;
    // Set while the session reports texts (SetReportTexts).
    std::optional<AccessibleTextChange> accessibleChange;
    // The rows the text change replaced, for those who follow the text's
    // lines (a result kept line for line); set whenever a byte changed.
    std::optional<RowChange> rows;

    bool Any() const { return textChanged || caretMoved || selectionChanged; }
    void TouchRows(std::size_t first, std::size_t last);
    // Adds what a later operation changed.
    void Merge(EditUpdate later);
};

// The caret, the selection and the editing of one text area's bytes: the
// core of a text area, without a widget. Positions are byte offsets into
// the text; the caret and the anchor always stand on boundaries.
//
// Every operation either happens whole or, when memory runs out
// (std::bad_alloc), leaves the text, the caret, the selection and the
// history as they were.
class EditSession {
public:
    // Long rows keep screen-reader offset marks every `offsetMarkSpacing`
    // bytes (see TextOffsets).
    EditSession(std::shared_ptr<const CodePage> codePage, const CellMetrics& metrics,
                std::size_t offsetMarkSpacing = 4096);

    const TextBuffer& Buffer() const { return buffer_; }
    const CellLayout& Layout() const { return layout_; }
    const RowGeometry& Geometry() const { return geometry_; }
    const Motion& Moves() const { return motion_; }
    const TextOffsets& Offsets() const { return offsets_; }

    std::size_t Cursor() const { return cursor_; }
    std::size_t Anchor() const { return anchor_; }
    std::size_t SelectionStart() const { return std::min(cursor_, anchor_); }
    std::size_t SelectionEnd() const { return std::max(cursor_, anchor_); }
    bool HasSelection() const { return cursor_ != anchor_; }
    std::size_t CursorRow() const { return buffer_.RowOf(cursor_); }

    // Replaces the whole text; caret and anchor at its start, no history.
    EditUpdate SetBytes(std::string bytes);
    // The same for a text indexed beforehand: nothing is left to fail.
    EditUpdate SetBytes(IndexedBytes text);

    // Reads the same text in another code page's bytes; nothing is left
    // to fail once the new text is indexed.
    EditUpdate SetCodePage(std::shared_ptr<const CodePage> codePage, IndexedBytes text);
    // Reads the same bytes in another code page: the text, its rows and its
    // undo history stay byte for byte, and only what they show changes. The
    // caret and the anchor stay where they were, at the start of the
    // character that holds them now. Nothing is scanned, so nothing fails.
    EditUpdate ReadBytesAs(std::shared_ptr<const CodePage> codePage);
    // The cell metrics measure otherwise (another font size): the text,
    // the caret and the selection stay; every width is measured anew.
    void RemeasureCells();
    void SetUndoEnabled(bool enabled) { buffer_.SetUndoEnabled(enabled); }
    bool CanUndo() const { return buffer_.CanUndo(); }
    bool CanRedo() const { return buffer_.CanRedo(); }
    // While on, every text change carries its accessible form.
    void SetReportTexts(bool report) { reportTexts_ = report; }

    // A key's action; `pageRows` rows make a page. Editing actions do
    // nothing when `editable` is false.
    EditUpdate Perform(EditAction action, std::size_t pageRows, bool editable = true);
    // Moves the caret (a boundary at or before `position`); with
    // `keepAnchor` the selection stretches from the anchor to it.
    EditUpdate MoveTo(std::size_t position, bool keepAnchor);
    EditUpdate Select(std::size_t anchor, std::size_t cursor);
    // The selection widened to whole words (a double click and its drag) or
    // to the row with its break (a triple click).
    EditUpdate SelectWordsBetween(std::size_t anchor, std::size_t cursor);
    EditUpdate SelectRow(std::size_t position);
    // The caret `rows` rows up or down, at the desired x.
    EditUpdate MoveByRows(long rows, bool keepAnchor);

    // Replaces the selection with `bytes` (in the area's code page).
    EditUpdate ReplaceSelection(std::string bytes, TextBuffer::Merge merge = TextBuffer::Merge::kNone);
    // Replaces [from, to) and leaves the caret behind the new bytes.
    EditUpdate Replace(std::size_t from, std::size_t to, std::string bytes,
                       TextBuffer::Merge merge = TextBuffer::Merge::kNone);
    // The same for bytes indexed beforehand (by a job, off the window's
    // thread), with room for their rows made there too (see
    // TextBuffer::MakeRowRoom); the whole text replaced goes into the
    // history as it is.
    EditUpdate Replace(std::size_t from, std::size_t to, IndexedBytes bytes, TextBuffer::RowRoom room = {});
    // Replaces [from, to) as the program's own update of the text, not the
    // user's edit: the caret and the anchor stay on the bytes they were on
    // (one inside the range goes to its start), and the caret is not to be
    // brought into view.
    EditUpdate Rewrite(std::size_t from, std::size_t to, IndexedBytes bytes, TextBuffer::RowRoom room = {});
    // Moves the selected bytes, exactly, to `at` (outside the selection) in
    // one undo step, the caret behind them: a drag within the area.
    EditUpdate MoveSelection(std::size_t at);
    // Text from outside (UTF-8: typed, pasted, dropped) as the area's bytes:
    // every line break CR LF, characters in the code page.
    std::string BytesOfText(std::string utf8) const;
    EditUpdate Undo();
    EditUpdate Redo();

    // Selects the next match of `needle` (the area's bytes) after the
    // selection, or the one before it, wrapping at the text's end or start;
    // a match starts where a character does. `found` says whether there was
    // one, `wrapped` whether the search went round to find it.
    struct Found {
        bool found = false;
        bool wrapped = false;
        EditUpdate update;
    };
    Found Find(std::string_view needle, bool forward, bool matchCase);

    // Find's search alone, from `from` (the selection's end, or its start
    // going back): where the match is (ByteSearch::kNone, or kStopped when
    // `goesOn` said to stop) and whether the search went round. `goesOn`
    // is told the bytes searched, about the text's size in all. It reads
    // only the bytes and the code page, so that another thread may run it
    // while the area is only read and painted (the buffer's gap settled).
    struct Match {
        std::size_t at = std::string_view::npos;
        bool wrapped = false;
    };
    Match FindMatch(std::string_view needle, bool forward, bool matchCase, std::size_t from,
                    const std::function<bool(std::uint64_t searched)>& goesOn) const;
    // Selects a match FindMatch() found.
    EditUpdate SelectMatch(std::size_t at, std::size_t size) { return Select(at, at + size); }

private:
    // The whole text anew, read in `codePage` when one is given.
    EditUpdate ReplaceAll(IndexedBytes text, std::shared_ptr<const CodePage> codePage);
    // The whole text changed, or read anew, by `change`, which also puts the
    // caret and the anchor where they belong: every row to paint again, and
    // the text as it read before and after while texts are reported.
    EditUpdate WholeTextChanged(const std::function<void()>& change);
    // The accessible text of [from, to) while texts are reported, as far
    // as a change reports it, and the offset of `from`; nothing when
    // memory is short.
    std::optional<std::u16string> ReportedText(std::size_t from, std::size_t to,
                                               std::int64_t* offset = nullptr) const;
    // A moving action (kMove...), selecting with `keepAnchor`.
    EditUpdate Move(EditAction move, bool keepAnchor, std::size_t pageRows);
    EditUpdate PlaceCursor(std::size_t position, bool keepAnchor, bool keepDesiredX = false);
    // Makes a change of [from, to) by `apply`, and its accessible form
    // while texts are reported.
    EditUpdate ChangeText(std::size_t from, std::size_t to, const std::function<TextBuffer::Change()>& apply);
    EditUpdate ApplyChange(const TextBuffer::Change& change, std::size_t rowsBefore);
    // Deletes from the caret to `other`, or the selection; deleting by
    // characters joins the undo step before, as in Qt's editors.
    EditUpdate Delete(std::size_t other, TextBuffer::Merge merge);
    std::size_t RowMoveTarget(long rows) const;
    // The accessible text around [from, to), wide enough that no CR LF pair
    // or character made or broken by the edit lies outside it.
    std::size_t ReportStart(std::size_t from) const;
    std::size_t ReportEnd(std::size_t to) const;

    CellLayout layout_;
    TextBuffer buffer_;
    RowGeometry geometry_;
    Motion motion_;
    TextOffsets offsets_;
    std::size_t cursor_ = 0;
    std::size_t anchor_ = 0;
    Fixed desiredX_ = 0;
    bool reportTexts_ = false;
};

}  // namespace hexlines
