#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPixmap>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text_buffer/text_buffer.h"

class QFont;
class QMimeData;
class QPainter;

namespace hexlines {

class CodePage;
class TextLayout;

// A multi-line text area for bytes shown as text. It holds its text as bytes
// in a code page, exactly: rows end at CR LF only (typed and pasted breaks
// become CR LF; a lone CR or LF is row content), control bytes show as
// named marks and bytes that start no character as hex marks, and no row
// wraps. Only the rows in view are laid out, and along a long row only the
// part in view, so a row of a hundred megabytes shows as fast as a short
// one. Reports a left click released inside its text area. Actions added
// with addAction() end its context menu.
class ByteTextEdit : public QAbstractScrollArea {
    Q_OBJECT
public:
    ByteTextEdit(std::shared_ptr<const CodePage> codePage, const QFont& font, QWidget* parent = nullptr);
    ~ByteTextEdit() override;

    // The text, exactly; valid until the text changes.
    std::string_view bytes() const { return buffer_.Bytes(); }
    // Replaces the whole text; the undo history starts afresh.
    void setBytes(std::string bytes);
    // Replaces the whole text with `bytes` read in another code page (the
    // same text in that code page's bytes, say); the undo history starts afresh.
    void setCodePage(std::shared_ptr<const CodePage> codePage, std::string bytes);
    const CodePage& codePage() const;
    // Empties the area and hands its text over: a large result's memory,
    // already paged in, can take the next one.
    std::string takeBytes();
    bool isEmpty() const { return buffer_.Size() == 0; }
    void clear();

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // An area whose text only the program sets keeps no undo history.
    void setUndoEnabled(bool enabled);
    // Hides the selection while the area lacks the focus.
    void setHideSelection(bool hide);

    void undo();
    void redo();
    void cut();
    void copy() const;
    // Replaces the selection with the clipboard's text, its line breaks made
    // CR LF; does nothing in a read-only area.
    void paste();
    void deleteSelection();
    void selectAll();
    // Moves the caret to the start of `line` (from 0) and scrolls it into view.
    void goToLine(long line);
    void moveCursorToEnd();

    long lineCount() const { return static_cast<long>(buffer_.RowCount()); }
    // The bytes of row `line` (from 0), without its CR LF; valid until the
    // text changes.
    std::string_view lineBytes(std::size_t line) const { return buffer_.RowBytes(line); }
    // Index, from 0, of the line holding the start of the selection.
    long selectionStartLine() const;
    long cursorLine() const;
    // Characters from the start of the caret's line to the caret.
    long cursorColumn() const;
    // The middle of the character cell at `line` and `column` (characters),
    // in the coordinates of viewport().
    QPoint pointAt(long line, long column = 0) const;
    int lineHeight() const { return rowHeight_; }
    // Scrolls the text sideways to `pixels` from its left edge.
    void setHorizontalOffset(int pixels);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // A left button pressed and released inside the text area, after the
    // area has moved its caret and selection; once for a double click.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ByteTextEditAccessible;
    using Fixed = std::int64_t;
    struct Checkpoint {
        std::size_t byte;
        Fixed x;
    };
    enum class Move { kKeepAnchor, kMoveAnchor };

    // Layout along a row.
    Fixed xOf(std::size_t row, std::size_t byteInRow) const;
    std::size_t byteAtX(std::size_t row, Fixed x) const;
    const std::vector<Checkpoint>* checkpointsOf(std::size_t row) const;
    Checkpoint checkpointAtOrBefore(std::size_t row, std::size_t byte, Fixed x, bool byX) const;
    std::size_t positionAt(QPoint viewportPoint) const;
    std::size_t surroundingStart() const;
    std::size_t surroundingEnd() const;
    std::size_t characterStartAtOrBefore(std::size_t position) const;
    std::size_t nextCharacter(std::size_t position) const;
    std::size_t previousCharacter(std::size_t position) const;
    std::size_t wordEnd(std::size_t position) const;
    std::size_t wordStart(std::size_t position) const;
    bool isWordByte(std::size_t position) const;

    // Painting.
    void paintRow(QPainter& painter, std::size_t row, int y, Fixed left, Fixed right,
                  bool selectedText) const;
    void drawPlainRun(QPainter& painter, std::string_view bytes, Fixed x, int baseline) const;
    const QPixmap& markPixmap(bool byteMark, char32_t byte, Fixed width, bool selected) const;

    // Editing and the caret.
    void replaceSelection(std::string with, bool typing = false);
    void applyChange(const TextBuffer::Change& change);
    void textChanged(std::size_t fromRow);
    void placeCursor(std::size_t position, Move move);
    void moveCursor(std::size_t position, Move move, bool keepDesiredX = false);
    std::size_t selectionStart() const { return std::min(cursor_, anchor_); }
    std::size_t selectionEnd() const { return std::max(cursor_, anchor_); }
    bool hasSelection() const { return cursor_ != anchor_; }
    QString textOf(std::size_t from, std::size_t to) const;
    std::string bytesOfText(const QString& text) const;
    void insertText(const QString& text, bool typing);
    bool handleMoveKey(QKeyEvent* event);
    void ensureCursorVisible();
    void updateScrollBars();
    void noteRowWidth(Fixed width) const;
    void restartCaretBlink();
    void updateCaret();
    // Paints the rows first..last (from 0, both included) again where they are in view.
    void updateRows(std::size_t first, std::size_t last);
    int visibleRows() const;
    QRect cursorRect() const;

    // Character offsets (UTF-16 code units of the text as copied) for
    // screen readers, counted once and kept up to date from an edited row on.
    std::int64_t offsetOf(std::size_t position) const;
    std::size_t positionOfOffset(std::int64_t offset) const;
    std::int64_t characterCount() const;
    void countRowOffsets(std::size_t upToRow) const;
    std::int64_t offsetInRow(std::size_t row, std::size_t byteInRow) const;

    TextBuffer buffer_;
    std::unique_ptr<TextLayout> layout_;
    int rowHeight_;
    int ascent_;
    std::size_t cursor_ = 0;
    std::size_t anchor_ = 0;
    Fixed desiredX_ = 0;
    bool readOnly_ = false;
    bool hideSelection_ = false;
    bool caretShown_ = false;
    bool leftPressedInside_ = false;
    bool selectingByWords_ = false;
    bool mayDragSelection_ = false;
    QPoint pressPoint_;
    QString preedit_;
    QBasicTimer caretBlink_;
    QBasicTimer autoScroll_;
    QPoint lastMousePoint_;

    std::size_t paintedRowCount_ = 1;
    mutable Fixed widestRow_ = 0;
    mutable std::unordered_map<std::size_t, std::vector<Checkpoint>> checkpoints_;
    mutable std::vector<std::int64_t> rowOffsets_;
    mutable std::unordered_map<std::uint32_t, QPixmap>
        markPixmaps_;  // offset of each row's start, for rows counted so far
};

}  // namespace hexlines
