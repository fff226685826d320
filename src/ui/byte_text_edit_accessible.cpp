#include "byte_text_edit_accessible.h"

#include <algorithm>

#include "ui/byte_text_edit.h"

namespace hexlines {
namespace {

QAccessibleInterface* createAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ByteTextEdit::staticMetaObject.className())) {
        return new ByteTextEditAccessible(static_cast<ByteTextEdit*>(object));
    }
    return nullptr;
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
    if (!QAccessible::isActive()) return;
    auto* accessible = static_cast<ByteTextEditAccessible*>(QAccessible::queryAccessibleInterface(edit));
    if (accessible == nullptr) return;
    QAccessibleTextCursorEvent event(edit, accessible->cursorPosition());
    QAccessible::updateAccessibility(&event);
}

ByteTextEdit* ByteTextEditAccessible::edit() const {
    return static_cast<ByteTextEdit*>(widget());
}

long ByteTextEditAccessible::send(unsigned int message, unsigned long wParam, long lParam) const {
    return edit()->SendScintilla(message, wParam, lParam);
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
    if (kind == QAccessible::Value) return QString::fromUtf8(edit()->utf8Text());
    return QAccessibleWidget::text(kind);
}

void ByteTextEditAccessible::ensureLineIndex() const {
    // Qt creates this object even when no screen reader listens; the index
    // costs time on every large edit, so it is made when first asked for.
    if (lineIndexAllocated_) return;
    send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    lineIndexAllocated_ = true;
}

int ByteTextEditAccessible::lineStartOffset(long line) const {
    ensureLineIndex();
    return static_cast<int>(send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE,
                                 static_cast<unsigned long>(line),
                                 QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16));
}

int ByteTextEditAccessible::offsetOfPosition(long position) const {
    const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return lineStartOffset(line) + static_cast<int>(send(QsciScintillaBase::SCI_COUNTCODEUNITS,
                                                         static_cast<unsigned long>(lineStart), position));
}

long ByteTextEditAccessible::positionOfOffset(int offset) const {
    ensureLineIndex();
    const long line =
        send(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(std::max(offset, 0)),
             QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return send(QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(lineStart),
                std::max(offset, 0) - lineStartOffset(line));
}

void ByteTextEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0) return;
    *startOffset = offsetOfPosition(send(QsciScintillaBase::SCI_GETSELECTIONSTART));
    *endOffset = offsetOfPosition(send(QsciScintillaBase::SCI_GETSELECTIONEND));
}

int ByteTextEditAccessible::selectionCount() const {
    return send(QsciScintillaBase::SCI_GETSELECTIONEMPTY) != 0 ? 0 : 1;
}

void ByteTextEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void ByteTextEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        send(QsciScintillaBase::SCI_SETEMPTYSELECTION,
             static_cast<unsigned long>(send(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

void ByteTextEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(positionOfOffset(startOffset)),
         positionOfOffset(endOffset));
}

int ByteTextEditAccessible::cursorPosition() const {
    return offsetOfPosition(send(QsciScintillaBase::SCI_GETCURRENTPOS));
}

void ByteTextEditAccessible::setCursorPosition(int position) {
    send(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(positionOfOffset(position)));
}

QString ByteTextEditAccessible::text(int startOffset, int endOffset) const {
    const auto start = static_cast<std::size_t>(positionOfOffset(startOffset));
    const auto end = static_cast<std::size_t>(positionOfOffset(endOffset));
    if (end <= start) return {};
    return QString::fromUtf8(edit()->utf8Text().substr(start, end - start));
}

QString ByteTextEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    if (boundaryType != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    const long line =
        send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(positionOfOffset(offset)));
    *startOffset = lineStartOffset(line);
    *endOffset =
        line + 1 < send(QsciScintillaBase::SCI_GETLINECOUNT) ? lineStartOffset(line + 1) : characterCount();
    return text(*startOffset, *endOffset);
}

int ByteTextEditAccessible::characterCount() const {
    return offsetOfPosition(send(QsciScintillaBase::SCI_GETLENGTH));
}

QRect ByteTextEditAccessible::characterRect(int offset) const {
    const long position = positionOfOffset(offset);
    const int x = static_cast<int>(send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position));
    const int y = static_cast<int>(send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position));
    const long next = send(QsciScintillaBase::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
    const int nextX = static_cast<int>(send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, next));
    const int height = static_cast<int>(send(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    const QPoint topLeft = edit()->viewport()->mapToGlobal(QPoint(x, y));
    return {topLeft, QSize(std::max(1, nextX - x), height)};
}

int ByteTextEditAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = edit()->viewport()->mapFromGlobal(point);
    return offsetOfPosition(
        send(QsciScintillaBase::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(local.x()), local.y()));
}

void ByteTextEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    send(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(positionOfOffset(endIndex)),
         positionOfOffset(startIndex));
}

QString ByteTextEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

}  // namespace hexlines
