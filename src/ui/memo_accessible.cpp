/*
 * Presents a Memo's text, caret and selection to assistive tools through Qt's accessibility text
 * interface. Qt counts text in UTF-16 code units while the editor addresses it by byte position in
 * UTF-8, so offsets pass through PositionOfOffset on the way in and OffsetOfPosition on the way
 * out. Both conversions rest on a per-line index that the editor builds on first demand. Install
 * has to run before Qt is first asked for a memo's interface, since the factory it registers is
 * what makes Qt create a MemoAccessible.
 */
#include "ui/memo_accessible.h"

#include <algorithm>

#include "ui/memo.h"

namespace hexlines {
namespace {

QAccessibleInterface* MemoAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Memo::staticMetaObject.className())) {
        return new MemoAccessible(static_cast<Memo*>(object));
    }
    // Null lets Qt go on to other factories and to the names of the object's base classes.
    return nullptr;
}

}  // namespace

MemoAccessible::MemoAccessible(Memo* memo) : QAccessibleWidget(memo, QAccessible::EditableText) {}

void MemoAccessible::Install() {
    // A local static is initialised once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(MemoAccessibleFactory);
        return true;
    }();
    (void)installed;
}

void MemoAccessible::NotifyCaretMoved(Memo* memo) {
    // With no client listening, leaving here also avoids building the line index, which
    // cursorPosition would ask for.
    if (!QAccessible::isActive()) return;
    // The cast relies on the factory having made this interface, hence on Install having run
    // earlier.
    auto* accessible = static_cast<MemoAccessible*>(QAccessible::queryAccessibleInterface(memo));
    if (accessible == nullptr) return;
    QAccessibleTextCursorEvent event(memo, accessible->cursorPosition());
    QAccessible::updateAccessibility(&event);
}

Memo* MemoAccessible::memo() const { return static_cast<Memo*>(widget()); }

long MemoAccessible::Send(unsigned int message, unsigned long wParam, long lParam) const {
    return memo()->SendScintilla(message, wParam, lParam);
}

void* MemoAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the conversion to void*: the text interface is a second base and
    // may lie at another address than the object itself.
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State MemoAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = !memo()->IsReadOnly();
    state.readOnly = memo()->IsReadOnly();
    return state;
}

QString MemoAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) return QString::fromUtf8(memo()->Utf8Text());
    return QAccessibleWidget::text(kind);
}

void MemoAccessible::EnsureLineIndex() const {
    // Qt creates this object even when no screen reader listens; the index
    // costs time on every large edit, so it is made when first asked for.
    if (lineIndexAllocated_) return;
    // The editor counts allocations of this index and keeps it current through edits, so the flag
    // limits this object to one.
    Send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    lineIndexAllocated_ = true;
}

int MemoAccessible::LineStartOffset(long line) const {
    EnsureLineIndex();
    return static_cast<int>(Send(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                 QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16));
}

int MemoAccessible::OffsetOfPosition(long position) const {
    const long line = Send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    const long lineStart = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return LineStartOffset(line) +
           static_cast<int>(Send(QsciScintillaBase::SCI_COUNTCODEUNITS, static_cast<unsigned long>(lineStart), position));
}

long MemoAccessible::PositionOfOffset(int offset) const {
    // The line lookup below already needs the index; the call inside LineStartOffset would come
    // too late.
    EnsureLineIndex();
    const long line = Send(QsciScintillaBase::SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(std::max(offset, 0)),
                           QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = Send(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return Send(QsciScintillaBase::SCI_POSITIONRELATIVECODEUNITS, static_cast<unsigned long>(lineStart),
                std::max(offset, 0) - LineStartOffset(line));
}

void MemoAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // Only selection 0 exists; another index, or an empty selection, yields the range 0 to 0.
    if (selectionIndex != 0 || selectionCount() == 0) return;
    *startOffset = OffsetOfPosition(Send(QsciScintillaBase::SCI_GETSELECTIONSTART));
    *endOffset = OffsetOfPosition(Send(QsciScintillaBase::SCI_GETSELECTIONEND));
}

int MemoAccessible::selectionCount() const { return Send(QsciScintillaBase::SCI_GETSELECTIONEMPTY) != 0 ? 0 : 1; }

// With a single selection offered, adding one replaces the current one.
void MemoAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void MemoAccessible::removeSelection(int selectionIndex) {
    // Collapses the selection onto the caret, which stays where it is.
    if (selectionIndex == 0) Send(QsciScintillaBase::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(Send(QsciScintillaBase::SCI_GETCURRENTPOS)));
}

void MemoAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0) return;
    // The start becomes the anchor and the end the caret.
    Send(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(PositionOfOffset(startOffset)), PositionOfOffset(endOffset));
}

int MemoAccessible::cursorPosition() const { return OffsetOfPosition(Send(QsciScintillaBase::SCI_GETCURRENTPOS)); }

void MemoAccessible::setCursorPosition(int position) {
    // Drops the selection and scrolls the caret into view.
    Send(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(PositionOfOffset(position)));
}

QString MemoAccessible::text(int startOffset, int endOffset) const {
    const auto start = static_cast<std::size_t>(PositionOfOffset(startOffset));
    const auto end = static_cast<std::size_t>(PositionOfOffset(endOffset));
    // Covers empty and reversed ranges; the unsigned subtraction below would wrap on a reversed
    // one.
    if (end <= start) return {};
    return QString::fromUtf8(memo()->Utf8Text().substr(start, end - start));
}

QString MemoAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                     int* endOffset) const {
    // Lines are answered from the index, so only the wanted line is copied; other boundaries are
    // left to Qt's own search.
    if (boundaryType != QAccessible::LineBoundary) {
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    // The range includes the line's break: in "ab", CR LF, "cd", offset 1 gives 0 to 4 and offset
    // 5 gives 4 to 6. The last line has no successor, so it ends at the character count.
    const long line = Send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(PositionOfOffset(offset)));
    *startOffset = LineStartOffset(line);
    *endOffset = line + 1 < Send(QsciScintillaBase::SCI_GETLINECOUNT) ? LineStartOffset(line + 1) : characterCount();
    return text(*startOffset, *endOffset);
}

int MemoAccessible::characterCount() const { return OffsetOfPosition(Send(QsciScintillaBase::SCI_GETLENGTH)); }

QRect MemoAccessible::characterRect(int offset) const {
    const long position = PositionOfOffset(offset);
    const int x = static_cast<int>(Send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position));
    const int y = static_cast<int>(Send(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position));
    const long next = Send(QsciScintillaBase::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
    const int nextX = static_cast<int>(Send(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, next));
    const int height = static_cast<int>(Send(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    const QPoint topLeft = memo()->viewport()->mapToGlobal(QPoint(x, y));
    // The width is the distance to the next position. At a line's end that position is on the next
    // line, so the difference can be negative and is raised to 1: x 120 and next x 4 give 1.
    return {topLeft, QSize(std::max(1, nextX - x), height)};
}

int MemoAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = memo()->viewport()->mapFromGlobal(point);
    return OffsetOfPosition(Send(QsciScintillaBase::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(local.x()), local.y()));
}

void MemoAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The editor favours the second position when the range does not fit, so the start of the
    // substring stays visible.
    Send(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(PositionOfOffset(endIndex)), PositionOfOffset(startIndex));
}

QString MemoAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

}  // namespace hexlines
