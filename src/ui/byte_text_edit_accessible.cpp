#include "byte_text_edit_accessible.h"

#include <QScrollBar>
#include <algorithm>
#include <limits>

#include "ui/byte_text_edit.h"

namespace hexlines {
namespace {

QAccessibleInterface* createAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ByteTextEdit::staticMetaObject.className())) {
        return new ByteTextEditAccessible(static_cast<ByteTextEdit*>(object));
    }
    return nullptr;
}

int clampedToInt(std::int64_t value) {
    return static_cast<int>(std::min<std::int64_t>(value, std::numeric_limits<int>::max()));
}

}  // namespace

ByteTextEditAccessible::ByteTextEditAccessible(ByteTextEdit* edit)
    : QAccessibleWidget(edit, QAccessible::EditableText) {}

void ByteTextEditAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(createAccessible);
        return true;
    }();
    (void)installed;
}

void ByteTextEditAccessible::notifyCaretMoved(ByteTextEdit* edit) {
    QAccessibleTextCursorEvent event(edit, clampedToInt(edit->offsetOf(edit->cursor_)));
    QAccessible::updateAccessibility(&event);
}

ByteTextEdit* ByteTextEditAccessible::edit() const {
    return static_cast<ByteTextEdit*>(widget());
}

int ByteTextEditAccessible::offsetOf(std::size_t position) const {
    return clampedToInt(edit()->offsetOf(position));
}

std::size_t ByteTextEditAccessible::positionOf(int offset) const {
    return edit()->positionOfOffset(offset);
}

void* ByteTextEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ByteTextEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = !edit()->isReadOnly();
    state.readOnly = edit()->isReadOnly();
    return state;
}

QString ByteTextEditAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) return edit()->textOf(0, edit()->buffer_.Size());
    return QAccessibleWidget::text(kind);
}

void ByteTextEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0) return;
    *startOffset = offsetOf(edit()->selectionStart());
    *endOffset = offsetOf(edit()->selectionEnd());
}

int ByteTextEditAccessible::selectionCount() const {
    return edit()->hasSelection() ? 1 : 0;
}

void ByteTextEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void ByteTextEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) edit()->placeCursor(edit()->cursor_, ByteTextEdit::Move::kMoveAnchor);
}

void ByteTextEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    edit()->placeCursor(positionOf(startOffset), ByteTextEdit::Move::kMoveAnchor);
    edit()->placeCursor(positionOf(endOffset), ByteTextEdit::Move::kKeepAnchor);
}

int ByteTextEditAccessible::cursorPosition() const {
    return offsetOf(edit()->cursor_);
}

void ByteTextEditAccessible::setCursorPosition(int position) {
    edit()->moveCursor(positionOf(position), ByteTextEdit::Move::kMoveAnchor);
}

QString ByteTextEditAccessible::text(int startOffset, int endOffset) const {
    if (endOffset <= startOffset) return {};
    // Row breaks read as CR LF, so that offsets count them as two.
    QString text = edit()->textOf(positionOf(startOffset), positionOf(endOffset));
#ifndef Q_OS_WIN
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
#endif
    return text;
}

QString ByteTextEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    if (boundaryType != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    const TextBuffer& buffer = edit()->buffer_;
    const std::size_t row = buffer.RowOf(positionOf(offset));
    *startOffset = offsetOf(buffer.RowStart(row));
    *endOffset = row + 1 < buffer.RowCount() ? offsetOf(buffer.RowStart(row + 1)) : characterCount();
    return text(*startOffset, *endOffset);
}

int ByteTextEditAccessible::characterCount() const {
    return clampedToInt(edit()->characterCount());
}

QRect ByteTextEditAccessible::characterRect(int offset) const {
    const TextBuffer& buffer = edit()->buffer_;
    const std::size_t position = positionOf(offset);
    const std::size_t row = buffer.RowOf(position);
    const std::size_t inRow = position - buffer.RowStart(row);
    const auto x = edit()->xOf(row, inRow);
    const auto next = edit()->xOf(row, edit()->nextCharacter(position) - buffer.RowStart(row));
    const QPoint topLeft = edit()->pointAt(static_cast<long>(row), 0) - QPoint(0, edit()->lineHeight() / 2) +
                           QPoint(static_cast<int>(x / 64) - static_cast<int>(edit()->xOf(row, 0) / 64), 0);
    return {edit()->viewport()->mapToGlobal(topLeft),
            QSize(std::max(1, static_cast<int>((next - x) / 64)), edit()->lineHeight())};
}

int ByteTextEditAccessible::offsetAtPoint(const QPoint& point) const {
    return offsetOf(edit()->positionAt(edit()->viewport()->mapFromGlobal(point)));
}

void ByteTextEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    edit()->moveCursor(positionOf(endIndex), ByteTextEdit::Move::kMoveAnchor);
    edit()->moveCursor(positionOf(startIndex), ByteTextEdit::Move::kKeepAnchor);
}

QString ByteTextEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

}  // namespace hexlines
