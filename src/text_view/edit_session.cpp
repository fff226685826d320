#include "text_view/edit_session.h"

#include <algorithm>
#include <functional>
#include <new>
#include <utility>

#include "commands/text_area.h"
#include "text_view/byte_search.h"
#include "text_view/character_starts.h"

namespace hexlines {
namespace {

constexpr std::size_t kReportMargin = 4;  // bytes: the longest character

// The rows a change touches: a CR LF made or broken at a row's start
// touches the row before it too.
std::size_t FirstTouchedRow(const TextBuffer& buffer, std::size_t position) {
    // The position is clamped because the buffer may have become shorter than the place asked
    // about.
    const std::size_t row = buffer.RowOf(std::min(position, buffer.Size()));
    return row > 0 ? row - 1 : 0;
}

// `change` with the units both sides share at its ends left out.
void TrimCommonEnds(AccessibleTextChange& change) {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(change.removed.size(), change.inserted.size());
    while (prefix < shorter && change.removed[prefix] == change.inserted[prefix]) ++prefix;
    // The suffix may only use what the prefix left over. With "aa" removed and "aaa" inserted the
    // prefix takes 2 and the suffix gets 0, so one "a" is reported as inserted at offset + 2.
    // Without that limit the two ends would overlap and the lengths below would wrap around.
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && change.removed[change.removed.size() - 1 - suffix] ==
                                            change.inserted[change.inserted.size() - 1 - suffix])
        ++suffix;
    change.removed = change.removed.substr(prefix, change.removed.size() - prefix - suffix);
    change.inserted = change.inserted.substr(prefix, change.inserted.size() - prefix - suffix);
    change.offset += static_cast<std::int64_t>(prefix);
}

}  // namespace

// The actions stand in groups: moving, selecting, editing.
static_assert(EditAction::kMoveTextEnd < EditAction::kSelectNextCharacter &&
              EditAction::kSelectNextCharacter < EditAction::kSelectAll &&
              EditAction::kSelectAll < EditAction::kDeletePreviousCharacter &&
              EditAction::kDeletePreviousCharacter < EditAction::kRedo);
// Perform turns a selecting action into its moving one by subtracting one fixed distance. Only the
// lengths of the two groups are compared here, so their inner order has to be kept the same by
// hand.
static_assert(static_cast<int>(EditAction::kSelectTextEnd) -
                      static_cast<int>(EditAction::kSelectNextCharacter) ==
                  static_cast<int>(EditAction::kMoveTextEnd) -
                      static_cast<int>(EditAction::kMoveNextCharacter),
              "each moving action has its selecting one");

// Relies on the editing actions being the last group: whatever is added behind them counts as
// editing too, and Perform refuses it in a text that is not editable.
bool IsEditingAction(EditAction action) {
    return action >= EditAction::kDeletePreviousCharacter;
}

bool IsSelectingAction(EditAction action) {
    return action >= EditAction::kSelectNextCharacter && action <= EditAction::kSelectAll;
}

// The rows are kept as one span, so touching rows 2 and 9 also touches those between them.
void EditUpdate::TouchRows(std::size_t first, std::size_t last) {
    firstRow = std::min(firstRow, first);
    lastRow = std::max(lastRow, last);
}

void EditUpdate::Merge(EditUpdate later) {
    if (later.firstRow != kToEnd) TouchRows(later.firstRow, later.lastRow);
    textChanged = textChanged || later.textChanged;
    caretMoved = caretMoved || later.caretMoved;
    selectionChanged = selectionChanged || later.selectionChanged;
    revealCaret = revealCaret || later.revealCaret;
    if (later.accessibleChange) accessibleChange = std::move(later.accessibleChange);
    if (later.rows) rows = later.rows;
}

// geometry_, motion_ and offsets_ work on the session's own buffer_ and layout_. Whoever changes
// the bytes or the code page must therefore also make geometry_ and offsets_ forget, as ReplaceAll
// and ApplyChange do.
EditSession::EditSession(std::shared_ptr<const CodePage> codePage, const CellMetrics& metrics,
                         std::size_t offsetMarkSpacing)
    : layout_(std::move(codePage), metrics),
      geometry_(buffer_, layout_),
      motion_(buffer_, layout_, geometry_),
      offsets_(buffer_, layout_, offsetMarkSpacing) {}

EditUpdate EditSession::SetBytes(std::string bytes) {
    return ReplaceAll(IndexRows(std::move(bytes)), nullptr);
}

EditUpdate EditSession::SetBytes(IndexedBytes text) {
    return ReplaceAll(std::move(text), nullptr);
}

EditUpdate EditSession::SetCodePage(std::shared_ptr<const CodePage> codePage, IndexedBytes text) {
    return ReplaceAll(std::move(text), std::move(codePage));
}

EditUpdate EditSession::ReadBytesAs(std::shared_ptr<const CodePage> codePage) {
    // The bytes stay; the characters a screen reader is given do not.
    EditUpdate update = WholeTextChanged([&] {
        layout_.SetCodePage(std::move(codePage));
        geometry_.Forget();
        geometry_.ForgetWidest();
        offsets_.ForgetFrom(0);
        cursor_ = motion_.BoundaryAtOrBefore(cursor_);
        anchor_ = motion_.BoundaryAtOrBefore(anchor_);
        const std::size_t row = buffer_.RowOf(cursor_);
        try {
            desiredX_ = geometry_.XOf(row, cursor_ - buffer_.RowStart(row));
        } catch (const std::bad_alloc&) {
            desiredX_ = 0;  // only the column Up and Down keep is lost
        }
    });
    update.rows.reset();  // no byte of any row changed
    return update;
}

void EditSession::RemeasureCells() {
    layout_.Remeasure();
    geometry_.Forget();
    geometry_.ForgetWidest();
    const std::size_t row = buffer_.RowOf(cursor_);
    try {
        desiredX_ = geometry_.XOf(row, cursor_ - buffer_.RowStart(row));
    } catch (const std::bad_alloc&) {
        desiredX_ = 0;  // only the column Up and Down keep is lost
    }
}

EditUpdate EditSession::ReplaceAll(IndexedBytes text, std::shared_ptr<const CodePage> codePage) {
    return WholeTextChanged([&] {
        if (codePage) layout_.SetCodePage(std::move(codePage));
        buffer_.SetBytes(std::move(text));
        geometry_.Forget();
        geometry_.ForgetWidest();
        offsets_.ForgetFrom(0);
        cursor_ = anchor_ = 0;
        desiredX_ = 0;
    });
}

EditUpdate EditSession::WholeTextChanged(const std::function<void()>& change) {
    // The old text as it read, before a new code page reads it otherwise.
    std::optional<std::u16string> removed = ReportedText(0, buffer_.Size());
    const bool hadSelection = HasSelection();
    const std::size_t rowsBefore = buffer_.RowCount();
    change();
    EditUpdate update;
    update.rows = RowChange{0, rowsBefore, buffer_.RowCount()};
    update.TouchRows(0, EditUpdate::kToEnd);
    update.textChanged = update.caretMoved = true;
    update.selectionChanged = hadSelection;
    std::optional<std::u16string> inserted;
    if (removed) inserted = ReportedText(0, buffer_.Size());
    if (inserted)
        update.accessibleChange = AccessibleTextChange{0, std::move(*removed), std::move(*inserted)};
    return update;
}

// Gives nothing when reports are switched off or memory runs out, and callers then leave the
// report out. `offset` is meaningful only when a text is returned. The text is cut at
// kLongestText.
std::optional<std::u16string> EditSession::ReportedText(std::size_t from, std::size_t to,
                                                        std::int64_t* offset) const {
    if (!reportTexts_) return std::nullopt;
    try {
        if (offset != nullptr) *offset = offsets_.OffsetOf(from);
        return offsets_.TextUpTo(from, to, AccessibleTextChange::kLongestText);
    } catch (const std::bad_alloc&) {
        // Too little memory left to tell the change: the text itself is
        // what matters, and a screen reader reads it anew when it asks.
        return std::nullopt;
    }
}

// The one place where moves set the cursor. A position behind the text is clamped, and one inside
// a character goes back to that character's start. `keepAnchor` extends the selection;
// `keepDesiredX` is for moves by rows, which aim at the same x row after row.
EditUpdate EditSession::PlaceCursor(std::size_t position, bool keepAnchor, bool keepDesiredX) {
    EditUpdate update;
    const std::size_t oldCursor = cursor_, oldAnchor = anchor_;
    const std::size_t oldLow = SelectionStart(), oldHigh = SelectionEnd();
    cursor_ = motion_.BoundaryAtOrBefore(std::min(position, buffer_.Size()));
    if (!keepAnchor) anchor_ = cursor_;
    if (!keepDesiredX) {
        const std::size_t row = buffer_.RowOf(cursor_);
        desiredX_ = geometry_.XOf(row, cursor_ - buffer_.RowStart(row));
    }
    update.caretMoved = cursor_ != oldCursor;
    // A selection has to exist before or after, and one of its ends has to have moved. A bare
    // caret going from 5 to 8 changes no selection; a selection from 5 to 8 that collapses at 8
    // does.
    update.selectionChanged =
        (oldCursor != oldAnchor || HasSelection()) && (cursor_ != oldCursor || anchor_ != oldAnchor);
    // From the lowest to the highest end of the old and new selections: one on rows 2 to 4 that
    // collapses to a caret on row 10 touches rows 2 to 10.
    update.TouchRows(buffer_.RowOf(std::min({oldLow, SelectionStart(), buffer_.Size()})),
                     buffer_.RowOf(std::min(std::max(oldHigh, SelectionEnd()), buffer_.Size())));
    return update;
}

EditUpdate EditSession::MoveTo(std::size_t position, bool keepAnchor) {
    EditUpdate update = PlaceCursor(position, keepAnchor);
    update.revealCaret = true;
    return update;
}

// The anchor is placed first as a bare caret and the cursor then moves away from it. In this way
// both ends land on character boundaries.
EditUpdate EditSession::Select(std::size_t anchor, std::size_t cursor) {
    EditUpdate update = PlaceCursor(anchor, false);
    update.Merge(PlaceCursor(cursor, true));
    update.revealCaret = true;
    return update;
}

// The word at the anchor stays selected whole in either direction. With words at 0 to 3 and 4 to
// 9, an anchor at 6 and a cursor at 1, the selection runs from 9 back to 0.
EditUpdate EditSession::SelectWordsBetween(std::size_t anchor, std::size_t cursor) {
    if (cursor < anchor) return Select(motion_.WordEndAround(anchor), motion_.WordStartAround(cursor));
    std::size_t end = motion_.WordEndAround(cursor);
    if (end == cursor) end = motion_.NextCharacter(cursor);  // a double click at a row's end
    return Select(motion_.WordStartAround(anchor), end);
}

// The selection takes in the row's line break by ending at the next row's start. The last row has
// no next one and ends at its own end.
EditUpdate EditSession::SelectRow(std::size_t position) {
    const std::size_t row = buffer_.RowOf(position);
    const std::size_t end = row + 1 < buffer_.RowCount() ? buffer_.RowStart(row + 1) : buffer_.RowEnd(row);
    return Select(buffer_.RowStart(row), end);
}

// The target row is clamped to the text: from row 8 of 10, five rows down gives row 9. Even an
// empty text must count as one row, because std::clamp needs `last` to be no less than 0.
std::size_t EditSession::RowMoveTarget(long rows) const {
    const auto last = static_cast<long>(buffer_.RowCount()) - 1;
    const long row = std::clamp(static_cast<long>(CursorRow()) + rows, 0L, last);
    const auto r = static_cast<std::size_t>(row);
    return buffer_.RowStart(r) + geometry_.ByteAtX(r, desiredX_);
}

EditUpdate EditSession::MoveByRows(long rows, bool keepAnchor) {
    // Selecting up from the first row or down from the last goes to the
    // text's start or end, as in Qt's editors.
    const std::size_t row = CursorRow();
    std::size_t target;
    if (keepAnchor && rows < 0 && row == 0) {
        target = 0;
    } else if (keepAnchor && rows > 0 && row + 1 == buffer_.RowCount()) {
        target = buffer_.Size();
    } else {
        target = RowMoveTarget(rows);
    }
    const bool alongRow =
        buffer_.RowOf(target) == row && (rows < 0 ? row == 0 : row + 1 == buffer_.RowCount());
    // The desired x is measured anew only when the caret moved within the first or last row,
    // having no further row to go to. A move to another row keeps it, so that passing a short row
    // does not lose the column; so does a move that leaves the caret in place.
    EditUpdate update = PlaceCursor(target, keepAnchor, !alongRow || target == cursor_);
    update.revealCaret = true;
    return update;
}

EditUpdate EditSession::Perform(EditAction action, std::size_t pageRows, bool editable) {
    using A = EditAction;
    if (IsEditingAction(action) && !editable) return {};
    // Moving and selecting actions both stand up to kSelectTextEnd, so this one test covers the
    // two groups.
    if (action <= A::kSelectTextEnd) {
        // Each selecting action is its moving one that keeps the anchor.
        const bool select = action >= A::kSelectNextCharacter;
        constexpr int kSelectFromMove =
            static_cast<int>(A::kSelectNextCharacter) - static_cast<int>(A::kMoveNextCharacter);
        return Move(select ? static_cast<A>(static_cast<int>(action) - kSelectFromMove) : action, select,
                    pageRows);
    }
    switch (action) {
        case A::kSelectAll: {
            EditUpdate update = Select(0, buffer_.Size());
            // Select asks for the caret to be shown, which would scroll to the text's end;
            // selecting everything leaves the view where it is.
            update.revealCaret = false;
            return update;
        }
        case A::kDeletePreviousCharacter:
            return Delete(motion_.PreviousCharacter(cursor_), TextBuffer::Merge::kDeleting);
        case A::kDeleteNextCharacter:
            return Delete(motion_.NextCharacter(cursor_), TextBuffer::Merge::kDeleting);
        case A::kDeletePreviousWord:
            return Delete(motion_.PreviousWordStart(cursor_), TextBuffer::Merge::kNone);
        case A::kDeleteNextWord:
            return Delete(motion_.NextWordStart(cursor_), TextBuffer::Merge::kNone);
        case A::kInsertLineBreak:
            return ReplaceSelection(std::string(kAreaLineBreak));
        case A::kUndo:
            return Undo();
        case A::kRedo:
            return Redo();
        default:
            return {};
    }
}

EditUpdate EditSession::Move(EditAction move, bool keepAnchor, std::size_t pageRows) {
    using A = EditAction;
    // At least one row, so that the page keys still move when the view reports no full row.
    const auto page = static_cast<long>(std::max<std::size_t>(1, pageRows));
    switch (move) {
        case A::kMoveNextCharacter:
            // Without Shift a selection ends at its end, as in Qt's editors.
            return MoveTo(HasSelection() && !keepAnchor ? SelectionEnd() : motion_.NextCharacter(cursor_),
                          keepAnchor);
        case A::kMovePreviousCharacter:
            // The mirror of the case above: the selection collapses to its start.
            return MoveTo(
                HasSelection() && !keepAnchor ? SelectionStart() : motion_.PreviousCharacter(cursor_),
                keepAnchor);
        // Unlike the moves by one character, the remaining ones start from the cursor even when a
        // selection is about to be dropped.
        case A::kMoveNextWord:
            return MoveTo(motion_.NextWordStart(cursor_), keepAnchor);
        case A::kMovePreviousWord:
            return MoveTo(motion_.PreviousWordStart(cursor_), keepAnchor);
        case A::kMoveNextRow:
            return MoveByRows(1, keepAnchor);
        case A::kMovePreviousRow:
            return MoveByRows(-1, keepAnchor);
        case A::kMoveNextPage:
            return MoveByRows(page, keepAnchor);
        case A::kMovePreviousPage:
            return MoveByRows(-page, keepAnchor);
        case A::kMoveRowStart:
            return MoveTo(motion_.RowStartOf(cursor_), keepAnchor);
        case A::kMoveRowEnd:
            return MoveTo(motion_.RowEndOf(cursor_), keepAnchor);
        case A::kMoveTextStart:
            return MoveTo(0, keepAnchor);
        case A::kMoveTextEnd:
            return MoveTo(buffer_.Size(), keepAnchor);
        default:
            return {};
    }
}

// A selection is deleted whole and `other` is then ignored. Without one, the bytes between the
// cursor and `other` go, whichever side it is on. At the text's start or end `other` equals the
// cursor, and returning early keeps an empty change out of the buffer.
EditUpdate EditSession::Delete(std::size_t other, TextBuffer::Merge merge) {
    if (HasSelection()) return ReplaceSelection({});
    if (other == cursor_) return {};
    return Replace(std::min(other, cursor_), std::max(other, cursor_), {}, merge);
}

// Without a selection both ends are the cursor, and this becomes a plain insertion.
EditUpdate EditSession::ReplaceSelection(std::string bytes, TextBuffer::Merge merge) {
    return Replace(SelectionStart(), SelectionEnd(), std::move(bytes), merge);
}

// Bytes before a change can read differently after it, as when a typed byte completes a character,
// so the report starts up to one longest character earlier. From 10 it goes back to 6 and from 3
// to 0, then to the boundary at or before that.
std::size_t EditSession::ReportStart(std::size_t from) const {
    return motion_.BoundaryAtOrBefore(from > kReportMargin ? from - kReportMargin : 0);
}

std::size_t EditSession::ReportEnd(std::size_t to) const {
    const std::size_t size = buffer_.Size();
    if (layout_.codePage().IsUtf8()) {
        // UTF-8 finds its way back within a character's length.
        return motion_.BoundaryAtOrAfter(std::min(to + kReportMargin, size));
    }
    // In a double-byte code page a new lead byte can pair up every byte
    // behind it anew, up to a byte that is neither a lead nor a trail byte:
    // one below 0x40 (a CR may start a CR LF pair, so not that one).
    for (std::size_t at = to; at < size; ++at) {
        const auto byte = static_cast<unsigned char>(buffer_.At(at));
        // The byte that stops the pairing belongs to the report, hence one past it. When there is
        // none, the report runs to the text's end.
        if (byte < 0x40 && byte != '\r') return at + 1;
    }
    return size;
}

EditUpdate EditSession::Replace(std::size_t from, std::size_t to, std::string bytes,
                                TextBuffer::Merge merge) {
    // The bytes are moved out inside the lambda, which is sound only because ChangeText calls it
    // exactly once.
    return ChangeText(from, to, [&] { return buffer_.Replace(from, to, std::move(bytes), merge); });
}

// The common way of all edits after the text is set. `from` and `to` name the stretch about to be
// replaced, in positions before the change; `apply` makes the change in the buffer and says what
// it did. The order is fixed: the old text and the row count can only be read before `apply`, the
// new text only after it.
EditUpdate EditSession::ChangeText(std::size_t from, std::size_t to,
                                   const std::function<TextBuffer::Change()>& apply) {
    std::size_t reportFrom = 0, tail = 0;
    std::optional<std::u16string> removed;
    std::int64_t offset = 0;
    if (reportTexts_) {
        reportFrom = ReportStart(from);
        // The end is kept as a distance from the text's end, which the change does not alter. In a
        // text of 100 bytes with a report ending at 40 the tail is 60; after inserting 5 bytes the
        // report ends at 105 - 60 = 45.
        tail = buffer_.Size() - ReportEnd(to);
        removed = ReportedText(reportFrom, buffer_.Size() - tail, &offset);
    }
    const std::size_t rowsBefore = buffer_.RowCount();
    EditUpdate update = ApplyChange(apply(), rowsBefore);
    std::optional<std::u16string> inserted;
    if (removed) inserted = ReportedText(reportFrom, buffer_.Size() - tail);
    if (inserted) {
        AccessibleTextChange change{offset, std::move(*removed), std::move(*inserted)};
        // Only whole texts can be cut to where they differ.
        const bool whole = change.removed.size() < AccessibleTextChange::kLongestText &&
                           change.inserted.size() < AccessibleTextChange::kLongestText;
        // A text of exactly kLongestText units may have been cut there, so it does not count as
        // whole. Trimming a cut text would match ends that are not the real ones.
        if (whole) TrimCommonEnds(change);
        update.accessibleChange = std::move(change);
    }
    return update;
}

EditUpdate EditSession::ApplyChange(const TextBuffer::Change& change, std::size_t rowsBefore) {
    const std::size_t first = FirstTouchedRow(buffer_, change.position);
    geometry_.Forget();
    offsets_.ForgetFrom(first);
    const std::size_t oldLow = SelectionStart(), oldHigh = SelectionEnd();
    // Behind the new bytes, or behind the character they became part of (a
    // lead byte typed before a byte that can trail it).
    cursor_ = anchor_ = motion_.BoundaryAtOrAfter(change.position + change.inserted);
    const std::size_t row = buffer_.RowOf(cursor_);
    try {
        desiredX_ = geometry_.XOf(row, cursor_ - buffer_.RowStart(row));
    } catch (const std::bad_alloc&) {
        // The change is made; only the column the caret keeps on Up and
        // Down, found along a long row, is lost.
        desiredX_ = 0;
    }
    EditUpdate update;
    update.textChanged = true;
    update.caretMoved = true;
    update.selectionChanged = oldLow != oldHigh;
    update.revealCaret = true;
    const bool rowsMoved = buffer_.RowCount() != rowsBefore;
    const std::size_t lastRow = buffer_.RowOf(change.position + change.inserted);
    update.TouchRows(first, rowsMoved ? EditUpdate::kToEnd : lastRow + 1);
    // The bytes before the change are as they were, so the row holding its
    // position (one whose CR LF the change split or made too) is the first
    // it touched, in the old text and in the new.
    const std::size_t firstRow = buffer_.RowOf(change.position);
    // A CR at the change's end that the byte behind it pairs with ends
    // its row there: the bytes behind start another one.
    const std::size_t end = change.position + change.inserted;
    const bool pairAtEnd =
        end > 0 && end < buffer_.Size() && buffer_.At(end - 1) == '\r' && buffer_.At(end) == '\n';
    const std::size_t added = (pairAtEnd ? buffer_.RowOf(end + 1) : lastRow) - firstRow + 1;
    update.rows = RowChange{firstRow, added + rowsBefore - buffer_.RowCount(), added};
    return update;
}

EditUpdate EditSession::Rewrite(std::size_t from, std::size_t to, IndexedBytes bytes,
                                TextBuffer::RowRoom room) {
    const std::size_t inserted = bytes.bytes.size();
    const auto keep = [&](std::size_t position) {
        if (position <= from) return position;
        return position >= to ? position - (to - from) + inserted : from;
    };
    const std::size_t cursor = keep(cursor_), anchor = keep(anchor_);
    const bool hadSelection = HasSelection();
    EditUpdate update = Replace(from, to, std::move(bytes), std::move(room));
    cursor_ = cursor;
    anchor_ = anchor;
    const std::size_t row = buffer_.RowOf(cursor_);
    try {
        desiredX_ = geometry_.XOf(row, cursor_ - buffer_.RowStart(row));
    } catch (const std::bad_alloc&) {
        desiredX_ = 0;  // as after any change: only the column for Up and Down is lost
    }
    update.selectionChanged = hadSelection;
    update.revealCaret = false;
    return update;
}

EditUpdate EditSession::Replace(std::size_t from, std::size_t to, IndexedBytes bytes,
                                TextBuffer::RowRoom room) {
    // Handed over first, so that the room is in the buffer by the time its Replace runs.
    buffer_.AdoptRowRoom(std::move(room));
    return ChangeText(from, to, [&] { return buffer_.Replace(from, to, std::move(bytes)); });
}

EditUpdate EditSession::MoveSelection(std::size_t at) {
    const std::size_t from = SelectionStart(), to = SelectionEnd();
    // Dropping the selection on itself or at either of its edges would change nothing, so no edit
    // is made.
    if (at >= from && at <= to) return {};
    // The stretch from the selection to `at` is written anew, so that the
    // move happens whole or not at all and is undone as one.
    EditUpdate update;
    std::size_t start = at;
    if (at > to) {
        std::string moved = buffer_.Copy(to, at);
        moved.append(buffer_.Copy(from, to));
        // In "abcdef" with "bc" selected and `at` 5, the stretch "bcde" becomes "debc". The moved
        // bytes start at 5 - 2 = 3, and the caret ends at 5.
        start = at - (to - from);
        update = Replace(from, at, std::move(moved));
    } else {
        // Going back, the selection comes first and the bytes it jumps over follow, so it starts
        // at `at` itself.
        std::string moved = buffer_.Copy(from, to);
        moved.append(buffer_.Copy(at, from));
        update = Replace(at, to, std::move(moved));
    }
    // The caret behind them, no selection, as after a drop in Qt's editors.
    update.Merge(MoveTo(start + (to - from), false));
    return update;
}

std::string EditSession::BytesOfText(std::string utf8) const {
    // The line breaks are settled while the text is still UTF-8, before it becomes bytes of the
    // code page.
    return layout_.codePage().ToBytes(WithCrLfBreaks(std::move(utf8)));
}

EditUpdate EditSession::Undo() {
    if (!buffer_.CanUndo()) return {};
    // Looked up without undoing it yet, because ChangeText has to read the stretch that is about
    // to vanish while it is still there. Redo does the same.
    const TextBuffer::Change next = buffer_.NextUndo();
    return ChangeText(next.position, next.position + next.removed, [this] { return buffer_.Undo(); });
}

EditUpdate EditSession::Redo() {
    if (!buffer_.CanRedo()) return {};
    const TextBuffer::Change next = buffer_.NextRedo();
    return ChangeText(next.position, next.position + next.removed, [this] { return buffer_.Redo(); });
}

EditSession::Found EditSession::Find(std::string_view needle, bool forward, bool matchCase) {
    const Match match =
        FindMatch(needle, forward, matchCase, forward ? SelectionEnd() : SelectionStart(), {});
    Found result;
    if (match.at == ByteSearch::kNone) return result;
    result.found = true;
    result.wrapped = match.wrapped;
    result.update = SelectMatch(match.at, needle.size());
    return result;
}

EditSession::Match EditSession::FindMatch(std::string_view needle, bool forward, bool matchCase,
                                          std::size_t from,
                                          const std::function<bool(std::uint64_t searched)>& goesOn) const {
    const ByteSearch search(needle, matchCase);
    // A match starts on a character boundary: a needle's bytes may stand
    // inside a double-byte character. The search goes on past those.
    CharacterStarts starts(buffer_, layout_);
    std::uint64_t before = 0;
    const ByteSearch::Watch watch{
        [&](std::size_t place) { return starts.IsStart(place); },
        [&](std::uint64_t searched) { return !goesOn || goesOn(before + searched); }};
    Match result;
    result.at = forward ? search.Forward(buffer_, from, watch) : search.Backward(buffer_, from, watch);
    if (result.at != ByteSearch::kNone) return result;
    // Round from the other end, up to the matches the first search saw
    // (those that start at or after `from`, or end by it).
    const std::size_t more = needle.empty() ? 0 : needle.size() - 1;
    before = forward ? buffer_.Size() - std::min(from, buffer_.Size()) : from;
    result.at = forward ? search.Forward(buffer_, 0, watch, from + more)
                        : search.Backward(buffer_, buffer_.Size(), watch, from - std::min(from, more));
    result.wrapped = result.at != ByteSearch::kNone && result.at != ByteSearch::kStopped;
    return result;
}

}  // namespace hexlines
