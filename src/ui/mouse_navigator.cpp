/*
 * Turns mouse events on a text area into caret moves, selections, text drags and middle-button
 * pastes. A press or double click settles the unit of selection and its origin, and later moves
 * extend it through selectTo. A press inside the selection leaves mayDragSelection_ set and the
 * caret untouched until either a move starts a drag or the release places the caret. While the
 * pointer is held outside the view, a timer keeps scrolling and extending from the last known
 * point, and the release stops it.
 */
#include "mouse_navigator.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <memory>
#include <string>

#include "text_view/edit_session.h"
#include "text_viewport.h"
#include "transfer_text.h"
#include "ui/amount_text.h"
#include "ui/byte_text_edit.h"

namespace hexlines {
namespace {

// At 50 ms the view takes at most 20 scroll steps a second.
constexpr int kAutoScrollIntervalMs = 50;

}  // namespace

void MouseNavigator::press(const QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    // Set ahead of the button check, so pressing another button while the left one is held cancels
    // the pending click.
    leftPressedInside_ = event.button() == Qt::LeftButton && area_.viewport()->rect().contains(point);
    if (event.button() != Qt::LeftButton) return;
    EditSession& session = *area_.session_;
    const std::size_t position = area_.view_->positionAt(point);
    pressPoint_ = point;
    // A third press counts when it follows the double click in time and place. The distance is the
    // sum of both axes: with a limit of 10, 3 across and 4 down make 7 and qualify, 6 and 4 do
    // not.
    const bool tripleClick =
        sinceDoubleClick_.isValid() && sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval() &&
        (point - doubleClickPoint_).manhattanLength() < QApplication::startDragDistance();
    // The double click is used up, so a fourth press starts afresh instead of selecting the row
    // again.
    sinceDoubleClick_.invalidate();
    if (tripleClick) {
        // The row with its break, as in Qt's editors; dragging goes on by rows.
        selecting_ = Selecting::kRows;
        selectionOrigin_ = position;
        mayDragSelection_ = false;
        area_.run([&] { return session.SelectRow(position); });
        return;
    }
    selecting_ = Selecting::kCharacters;
    const bool shift = (event.modifiers() & Qt::ShiftModifier) != 0;
    // The end is exclusive: with 5 to 9 selected, a press at 5 to 8 may start a drag, while one at
    // 9 places the caret. Shift extends the selection instead.
    mayDragSelection_ = session.HasSelection() && position >= session.SelectionStart() &&
                        position < session.SelectionEnd() && !shift;
    if (!mayDragSelection_) area_.run([&] { return session.MoveTo(position, shift); });
}

void MouseNavigator::move(const QMouseEvent& event) {
    if (!(event.buttons() & Qt::LeftButton)) return;
    const QPoint point = event.position().toPoint();
    if (mayDragSelection_) {
        // Below the drag distance the press stays undecided, so a slight tremor does not start a
        // drag.
        if ((point - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) dragSelection();
        return;
    }
    // Kept for autoScroll, since a pointer resting outside the view sends no further moves.
    lastMousePoint_ = point;
    if (area_.viewport()->rect().contains(point)) {
        autoScroll_.stop();
    } else if (!autoScroll_.isActive()) {
        // Started only when idle, because a restart on each move would keep putting off the next
        // step. The events go to area_, which has to pass the timer's id to autoScroll.
        autoScroll_.start(kAutoScrollIntervalMs, &area_);
    }
    selectTo(area_.view_->positionAt(point));
}

void MouseNavigator::dragSelection() {
    // Cleared first, so a later release does not take the press for a click into the selection.
    mayDragSelection_ = false;
    EditSession& session = *area_.session_;
    const std::size_t from = session.SelectionStart(), to = session.SelectionEnd();
    std::unique_ptr<QMimeData> mime;
    area_.tryAction(
        [&] { mime = mimeDataOf(area_.textOf(from, to)); },
        [&] { return ByteTextEdit::tr("Not enough memory to drag %1.").arg(sizeText(to - from)); });
    // Still null when the text could not be prepared; then no drag begins.
    if (!mime) return;
    auto* drag = new QDrag(&area_);
    drag->setMimeData(mime.release());
    const bool readOnly = area_.isReadOnly();
    // Blocks until the drop is over. A read-only area offers copying alone, so its text cannot be
    // moved away.
    const Qt::DropAction action = drag->exec(readOnly ? Qt::CopyAction : Qt::MoveAction | Qt::CopyAction);
    // A move into another widget takes the text out of this one.
    if (action == Qt::MoveAction && drag->target() != area_.viewport() && !readOnly)
        area_.tryEdit([&] { return session.Replace(from, to, std::string()); },
                      [&] { return area_.failureText(EditAction::kDeleteNextCharacter); });
}

void MouseNavigator::selectTo(std::size_t position) {
    EditSession& session = *area_.session_;
    switch (selecting_) {
        case Selecting::kWords:
            area_.run([&] { return session.SelectWordsBetween(selectionOrigin_, position); });
            break;
        case Selecting::kRows: {
            const TextBuffer& buffer = session.Buffer();
            const std::size_t originRow = buffer.RowOf(selectionOrigin_), row = buffer.RowOf(position);
            // The last row has no following start, so it ends at the buffer's end.
            const auto rowAfter = [&](std::size_t r) {
                return r + 1 < buffer.RowCount() ? buffer.RowStart(r + 1) : buffer.Size();
            };
            area_.run([&] {
                // The origin row stays selected in both directions. With rows starting at 0, 10
                // and 20 and size 25, an origin of 12 gives Select(20, 0) for a pointer at 3 and
                // Select(10, 25) for one at 22.
                return row < originRow ? session.Select(rowAfter(originRow), buffer.RowStart(row))
                                       : session.Select(buffer.RowStart(originRow), rowAfter(row));
            });
            break;
        }
        case Selecting::kCharacters:
            area_.run([&] { return session.MoveTo(position, true); });
            break;
    }
}

void MouseNavigator::doubleClick(const QMouseEvent& event) {
    // The click was reported for the first press; the second one adds none.
    leftPressedInside_ = false;
    if (event.button() != Qt::LeftButton) return;
    const std::size_t position = area_.view_->positionAt(event.position().toPoint());
    selecting_ = Selecting::kWords;
    selectionOrigin_ = position;
    mayDragSelection_ = false;
    doubleClickPoint_ = event.position().toPoint();
    // Lets press recognise a third click.
    sinceDoubleClick_.start();
    area_.run([&] { return area_.session_->SelectWordsBetween(position, position); });
}

void MouseNavigator::release(const QMouseEvent& event) {
    autoScroll_.stop();
    const QPoint point = event.position().toPoint();
    const bool inside = area_.viewport()->rect().contains(point);
    if (event.button() == Qt::MiddleButton) {
        // X11's middle-button paste of the primary selection where it is clicked.
        if (!area_.isReadOnly() && QGuiApplication::clipboard()->supportsSelection() && inside) {
            // The caret moves first so that the paste lands where the button was released.
            area_.run([&] { return area_.session_->MoveTo(area_.view_->positionAt(point), false); });
            area_.pasteFrom(QClipboard::Selection);
        }
        return;
    }
    if (event.button() != Qt::LeftButton) return;
    if (mayDragSelection_) {
        mayDragSelection_ = false;
        const std::size_t position = area_.view_->positionAt(point);
        // A click into the selection drops it.
        area_.run([&] { return area_.session_->MoveTo(position, false); });
    }
    const bool click = leftPressedInside_ && inside;
    leftPressedInside_ = false;
    // Runs once the selection is final, after a pending press has been resolved.
    area_.setPrimarySelection();
    // Emitted last, so handlers see the settled caret and selection.
    if (click) emit area_.clicked();
}

bool MouseNavigator::autoScroll(int timerId) {
    if (timerId != autoScroll_.timerId()) return false;
    const QRect view = area_.viewport()->rect();
    QScrollBar* vertical = area_.verticalScrollBar();
    QScrollBar* horizontal = area_.horizontalScrollBar();
    if (lastMousePoint_.y() < 0) vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // bottom() is the last row inside the view: at a height of 300 it is 299, so scrolling starts
    // at 300. One tick may step on both axes.
    if (lastMousePoint_.y() > view.bottom()) vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (lastMousePoint_.x() < 0) horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (lastMousePoint_.x() > view.right()) horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Looked up after scrolling, because the same point now lies over other text.
    area_.moveCaretInPlace(area_.view_->positionAt(lastMousePoint_), true);
    return true;
}

}  // namespace hexlines
