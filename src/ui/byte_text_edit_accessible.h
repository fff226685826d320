#pragma once

#include <QAccessibleWidget>
#include <cstddef>
#include <utility>

namespace hexlines {

class TextAreaAccess;

// What screen readers see of a text area: its text, caret, selection,
// character rectangles and lines, in characters (UTF-16 code units of the
// text as it is copied, rows joined by "\n"), and, while the area is
// editable, the editable-text interface. Written against TextAreaAccess
// alone; the area counts each row's characters once and keeps the counts
// from an edited row on, so no question counts from the start of a large text.
class ByteTextEditAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    ByteTextEditAccessible(QWidget* widget, TextAreaAccess& area);

    // Makes text areas use this interface; call before the first one exists.
    static void install();

    void* interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    // Lines come from the area's rows, characters, words and sentences from
    // a stretch of text around the offset: no answer copies the whole text.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                             int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                            int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    enum class Side { Before, At, After };
    QString boundaryText(Side side, int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const;
    // The longest line a question is answered with: a row of more is
    // answered with the stretch of it around the offset asked about.
    static constexpr int kLongestLine = 1 << 16;
    // The most text one question is answered with, from its start: a
    // reader asks for a whole selection or the whole text at once, and
    // hundreds of megabytes on the bus leave it waiting past its time-out
    // (Orca then drops the focus).
    static constexpr std::size_t kLongestText = 1 << 20;
    // Row `row` as a line (without its break), its offsets first.
    std::pair<int, int> lineAround(std::size_t row, int near) const;
    QString lineText(std::size_t row, int near, int* startOffset, int* endOffset) const;
    int offsetOf(std::size_t position) const;
    std::size_t positionOf(int offset) const;

    TextAreaAccess& area_;
};

}  // namespace hexlines
