#pragma once

#include <Qsci/qsciscintillabase.h>

#include <memory>
#include <string>
#include <string_view>

class QFont;

namespace hexlines {

class CodePage;

// A multi-line text area for bytes shown as text: it reads and writes its
// text as bytes in a code page, breaks lines with CR LF only (typed and
// pasted breaks are converted; a lone CR or LF is line content), shows
// control bytes as named marks, does not wrap, and reports a left click
// released inside its text area. Actions added to it with addAction() end
// its context menu.
class ByteTextEdit : public QsciScintillaBase {
    Q_OBJECT
public:
    ByteTextEdit(std::shared_ptr<const CodePage> codePage, const QFont& font, QWidget* parent = nullptr);

    // The text as bytes in the code page. The view is valid until the text
    // or `storage` changes; under UTF-8 it views the area's own buffer.
    std::string_view bytes(std::string& storage) const;
    // Shows `bytes` as the whole text, each byte visible: control bytes (but
    // tab and the CR LF break) as named marks, bytes that are no character
    // as marks of their own.
    void setBytes(std::string_view bytes);
    bool isEmpty() const;
    void clear();

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    // An area whose text only the program sets keeps no undo history.
    void setUndoEnabled(bool enabled);
    // Hides the selection while the area lacks the focus.
    void setHideSelection(bool hide);

    // Replaces the selection with the clipboard's text, its line breaks made
    // CR LF; does nothing in a read-only area.
    void paste();
    void selectAll();
    // Moves the caret to the start of `line` (from 0) and scrolls it into view.
    void goToLine(long line);
    void moveCursorToEnd();

    long lineCount() const;
    // Index, from 0, of the line holding the start of the selection.
    long selectionStartLine() const;
    long cursorLine() const;
    // Characters from the start of the caret's line to the caret.
    long cursorColumn() const;
    // The middle of the character cell at `line` and `column`, in the
    // coordinates of viewport().
    QPoint pointAt(long line, long column = 0) const;
    int lineHeight() const;
    // Scrolls the text sideways to `pixels` from its left edge.
    void setHorizontalOffset(int pixels);

signals:
    // A left button pressed and released inside the text area, after the
    // area has moved its caret and selection; once for a double click.
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class ByteTextEditAccessible;

    void applyFont(const QFont& font);
    void showControlPicturesAsNames();
    std::string_view utf8Text() const;
    void setUtf8Text(std::string_view text);
    template <typename Edit>
    void modify(Edit edit);

    std::shared_ptr<const CodePage> codePage_;
    bool leftPressedInside_ = false;
    bool hideSelection_ = false;
};

}  // namespace hexlines
