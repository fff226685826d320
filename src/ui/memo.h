#pragma once

#include <Qsci/qsciscintillabase.h>

#include <string_view>

class QFont;

namespace hexlines {

// A multi-line text area that keeps its text as UTF-8 bytes, does not wrap,
// breaks lines with CR LF (typed and pasted breaks are converted), and
// reports a left click released inside its text area.
class Memo : public QsciScintillaBase {
    Q_OBJECT
public:
    explicit Memo(const QFont& font, QWidget* parent = nullptr);

    void Clear();
    void SetReadOnly(bool readOnly);
    // An area whose text only the program sets keeps no undo history.
    void SetKeepsUndo(bool keep);
    bool IsReadOnly() const;
    // Draws the control pictures of the display text as the editor draws
    // control characters: a blob holding the character's short name.
    void ShowControlPicturesAsNames();
    // Hides the selection while the memo lacks the focus.
    void SetHideSelection(bool hide);

    // The whole text; valid until the text next changes.
    std::string_view Utf8Text() const;
    void SetUtf8Text(std::string_view text);

    // Replaces the selection with the clipboard's text, its line breaks made
    // CR LF; does nothing in a read-only memo.
    void Paste();

    // Index, from 0, of the line holding the start of the selection.
    long SelectionStartLine() const;

signals:
    // A left button pressed and released inside the text area, after the
    // memo has moved its caret and selection; once for a double click.
    void Click();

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
    void ApplyFont(const QFont& font);
    template <typename Edit>
    void Modify(Edit edit);

    bool leftPressedInside_ = false;
    bool hideSelection_ = false;
};

}  // namespace hexlines
