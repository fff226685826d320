#include "byte_text_edit_accessible.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

#include "text_view/edit_session.h"
#include "ui/byte_text_edit.h"

namespace hexlines {
namespace {

// Where QPlainTextEdit's text interface moves its cursor for a question
// about the text before, at or after an offset, in a document of the text.
std::pair<int, int> editorBoundaries(QTextDocument& document, int offset, QAccessible::TextBoundaryType type,
                                     int side) {
    QTextCursor cursor(&document);
    cursor.setPosition(offset);
    std::pair<int, int> found = QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
    // Qt's editor sets the cursor to the boundary before or after and asks
    // again; a position before the start leaves its cursor where it was.
    const int next = side < 0 ? found.first - 1 : found.second;
    if (side != 0 && next >= 0 && next <= document.characterCount() - 1) {
        cursor.setPosition(next);
        found = QAccessible::qAccessibleTextBoundaryHelper(cursor, type);
    }
    return found;
}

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
    if (endOffset <= startOffset) return {};
    const std::u16string text =
        area_.editSession().Offsets().TextUpTo(positionOf(startOffset), positionOf(endOffset), kLongestText);
    // Not fromUtf16, which takes a leading U+FEFF for a byte order mark of
    // the UTF-16 and drops it.
    return QStringView(text).toString();
}

std::pair<int, int> ByteTextEditAccessible::lineAround(std::size_t row, int near) const {
    // A row without its break, as Qt's editor gives a line; of a row longer
    // than any reader reads at once, the stretch of it around `near`.
    const TextBuffer& buffer = area_.editSession().Buffer();
    const int start = offsetOf(buffer.RowStart(row));
    const int end = offsetOf(buffer.RowEnd(row));
    if (end - start <= kLongestLine) return {start, end};
    const int pieceStart = std::clamp(near - kLongestLine / 2, start, end - kLongestLine);
    return {pieceStart, pieceStart + kLongestLine};
}

QString ByteTextEditAccessible::lineText(std::size_t row, int near, int* startOffset, int* endOffset) const {
    std::tie(*startOffset, *endOffset) = lineAround(row, near);
    return text(*startOffset, *endOffset);
}

QString ByteTextEditAccessible::boundaryText(Side side, int offset,
                                             QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                             int* endOffset) const {
    const int count = characterCount();
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > count) return {};
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary) {
        // The lines before and after are the rows before and after (Qt's
        // editor answers its own line again for the line after).
        const TextBuffer& buffer = area_.editSession().Buffer();
        const std::size_t row = buffer.RowOf(positionOf(offset));
        if (side == Side::Before) {
            if (row == 0) return {};
            return lineText(row - 1, offsetOf(buffer.RowEnd(row - 1)), startOffset, endOffset);
        }
        if (side == Side::After) {
            if (row + 1 >= buffer.RowCount()) return {};
            return lineText(row + 1, offsetOf(buffer.RowStart(row + 1)), startOffset, endOffset);
        }
        return lineText(row, offset, startOffset, endOffset);
    }
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = count;
        return text(0, count);
    }
    // Characters, words and sentences as Qt's editor finds them, over a
    // stretch of the text around the offset, widened until what they find
    // lies inside it (or the stretch is large enough that no reader asks
    // for more).
    constexpr int kFirstReach = 256;
    constexpr int kLastReach = 1 << 16;
    const int sideSign = side == Side::Before ? -1 : side == Side::After ? 1 : 0;
    for (int reach = kFirstReach;; reach *= 4) {
        const int from = std::max(0, offset - reach);
        const int to = static_cast<int>(std::min<std::int64_t>(count, std::int64_t{offset} + reach));
        QTextDocument stretch;
        stretch.setPlainText(text(from, to));
        const auto [start, end] = editorBoundaries(stretch, offset - from, boundaryType, sideSign);
        const bool settled = (from == 0 || start > 0) && (to == count || end < to - from);
        if (settled || reach >= kLastReach) {
            *startOffset = from + start;
            *endOffset = from + end;
            return text(*startOffset, *endOffset);
        }
    }
}

QString ByteTextEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                 int* startOffset, int* endOffset) const {
    return boundaryText(Side::Before, offset, boundaryType, startOffset, endOffset);
}

QString ByteTextEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const {
    return boundaryText(Side::At, offset, boundaryType, startOffset, endOffset);
}

QString ByteTextEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const {
    return boundaryText(Side::After, offset, boundaryType, startOffset, endOffset);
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
    // The whole text is in one font: a run is the line the offset is on,
    // with its break, as Qt's editor gives a plain text's run by its block.
    // Readers walk a line run by run, so a run of nothing would have them
    // ask character by character.
    const int count = characterCount();
    *startOffset = *endOffset = -1;
    if (offset == -1) offset = count;
    if (offset < 0 || offset > count) return {};
    const TextBuffer& buffer = area_.editSession().Buffer();
    const std::size_t row = buffer.RowOf(positionOf(offset));
    std::tie(*startOffset, *endOffset) = lineAround(row, offset);
    if (*endOffset == offsetOf(buffer.RowEnd(row)) && row + 1 < buffer.RowCount()) ++*endOffset;  // the break
    const QFont font = widget()->font();
    return QString("font-family:\"%1\";font-size:%2pt;").arg(font.family()).arg(font.pointSizeF());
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
