/*
 * Answers accessibility queries about a text area by translating between two measures: the int
 * character offsets Qt's interfaces use and the byte positions the area works in. Incoming offsets
 * go through positionOf() and results come back through offsetOf(), both of which ask the edit
 * session's offset index. Nothing is cached here, so each answer reflects the area's current
 * state. Selection and caret changes end in selectBytes(), and the three editing calls end in
 * replaceBytes(). install() registers the factory through which Qt creates these objects.
 */
#include "byte_text_edit_accessible.h"

#include <algorithm>
#include <limits>

#include "text_view/edit_session.h"
#include "ui/byte_text_edit.h"

namespace hexlines {
namespace {

QAccessibleInterface* createAccessible(const QString& className, QObject* object) {
    // Qt hands the factory a class name along with the object, and this match is what makes the
    // static_cast below valid. The edit is passed twice because it is both the widget and the
    // TextAreaAccess.
    if (className == QLatin1String(ByteTextEdit::staticMetaObject.className())) {
        auto* edit = static_cast<ByteTextEdit*>(object);
        return new ByteTextEditAccessible(edit, *edit);
    }
    return nullptr;
}

}  // namespace

ByteTextEditAccessible::ByteTextEditAccessible(QWidget* widget, TextAreaAccess& area)
    : QAccessibleWidget(widget, QAccessible::EditableText), area_(area) {}

void ByteTextEditAccessible::install() {
    // The static initializer runs once, so calling install() again does not register the factory a
    // second time.
    static const bool installed = [] {
        QAccessible::installFactory(createAccessible);
        return true;
    }();
    (void)installed;
}

int ByteTextEditAccessible::offsetOf(std::size_t position) const {
    const std::int64_t offset = area_.editSession().Offsets().OffsetOf(position);
    // Qt's offsets are int while the count is 64-bit, so an offset of 3,000,000,000 is reported as
    // 2,147,483,647 instead of wrapping to a negative number.
    return static_cast<int>(std::min<std::int64_t>(offset, std::numeric_limits<int>::max()));
}

std::size_t ByteTextEditAccessible::positionOf(int offset) const {
    return area_.editSession().Offsets().PositionOf(offset);
}

void* ByteTextEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    // A read-only area falls through to the base class here, so the editing interface is offered
    // only while state() also reports the area as editable.
    if (type == QAccessible::EditableTextInterface && !area_.isTextReadOnly())
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ByteTextEditAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.editable = !area_.isTextReadOnly();
    state.readOnly = area_.isTextReadOnly();
    state.selectableText = true;
    return state;
}

QString ByteTextEditAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) return text(0, characterCount());
    return QAccessibleWidget::text(kind);
}

void ByteTextEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // The area has at most one selection, with index 0. Any other index, or no selection, leaves
    // both offsets at the 0 set above.
    if (selectionIndex != 0 || selectionCount() == 0) return;
    *startOffset = offsetOf(area_.editSession().SelectionStart());
    *endOffset = offsetOf(area_.editSession().SelectionEnd());
}

int ByteTextEditAccessible::selectionCount() const {
    return area_.editSession().HasSelection() ? 1 : 0;
}

void ByteTextEditAccessible::addSelection(int startOffset, int endOffset) {
    // With a single selection there is nothing to add to, so this replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void ByteTextEditAccessible::removeSelection(int selectionIndex) {
    const std::size_t cursor = area_.editSession().Cursor();
    // Collapses the selection onto the caret, which therefore stays where it is.
    if (selectionIndex == 0) area_.selectBytes(cursor, cursor);
}

void ByteTextEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) area_.selectBytes(positionOf(startOffset), positionOf(endOffset));
}

int ByteTextEditAccessible::cursorPosition() const {
    return offsetOf(area_.editSession().Cursor());
}

void ByteTextEditAccessible::setCursorPosition(int position) {
    area_.selectBytes(positionOf(position), positionOf(position));
}

QString ByteTextEditAccessible::text(int startOffset, int endOffset) const {
    // An empty or reversed range gives an empty string, so the index is never asked for one.
    if (endOffset <= startOffset) return {};
    const std::u16string text =
        area_.editSession().Offsets().Text(positionOf(startOffset), positionOf(endOffset));
    return QString::fromStdU16String(text);
}

QString ByteTextEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    if (boundaryType != QAccessible::LineBoundary) {
        // Other boundaries use Qt's default, which finds them in the whole text through text() and
        // characterCount().
        return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
    }
    // A row with its break, as Qt's editors give a line.
    const TextBuffer& buffer = area_.editSession().Buffer();
    // If rows start at offsets 0 and 3 and the text has 5 characters, offset 1 gives 0 to 3, break
    // included. Offset 4 is in the last row, which has no next row start, so its end is the
    // character count, 5.
    const std::size_t row = buffer.RowOf(positionOf(offset));
    *startOffset = offsetOf(buffer.RowStart(row));
    *endOffset = row + 1 < buffer.RowCount() ? offsetOf(buffer.RowStart(row + 1)) : characterCount();
    return text(*startOffset, *endOffset);
}

int ByteTextEditAccessible::characterCount() const {
    return offsetOf(area_.editSession().Buffer().Size());
}

QRect ByteTextEditAccessible::characterRect(int offset) const {
    return area_.screenRectOf(positionOf(offset));
}

int ByteTextEditAccessible::offsetAtPoint(const QPoint& point) const {
    return offsetOf(area_.positionAtScreenPoint(point));
}

void ByteTextEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // Selects the substring as well, passing its end first and its start second, the reverse of
    // setSelection().
    area_.selectBytes(positionOf(endIndex), positionOf(startIndex));
}

QString ByteTextEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

void ByteTextEditAccessible::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, {});
}

void ByteTextEditAccessible::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void ByteTextEditAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
    // An end before the start is raised to the start, so offsets 5 and 2 insert at 5 and remove
    // nothing. deleteText() comes here with empty text and insertText() with an empty range.
    area_.replaceBytes(positionOf(startOffset), positionOf(std::max(startOffset, endOffset)), text);
}

}  // namespace hexlines
