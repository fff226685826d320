#pragma once

#include <QList>
#include <QString>
#include <QTextCharFormat>

#include "text_view/cell_layout.h"

class QInputMethodEvent;
class QPainter;
class QPalette;

namespace hexlines {

class FontCells;

// The text an input method is composing at the caret, laid out in the
// area's cells as it will be once committed, so that the text after it
// moves aside for it, with the formats the input method gives its parts
// (underlined, highlighted) and its own caret.
class Preedit {
public:
    // Empty when the event composes nothing.
    static Preedit FromEvent(const QInputMethodEvent& event);

    bool isEmpty() const { return text_.isEmpty(); }
    const QString& text() const { return text_; }
    // How far in from its start `units` (UTF-16) of it reach.
    Fixed widthOf(const FontCells& cells, qsizetype units) const;
    Fixed width(const FontCells& cells) const { return widthOf(cells, text_.size()); }
    // Where the caret is in it, in units, and whether it is drawn.
    qsizetype caret() const { return caret_; }
    bool caretShown() const { return caretShown_; }
    // Paints it with its top left at (x, y): a part the input method gave
    // no format is underlined where it gave no part any.
    void paint(QPainter& painter, const FontCells& cells, const QPalette& colours, double x, int y,
               int rowHeight, int ascent) const;

private:
    struct Part {
        qsizetype start;
        qsizetype length;
        QTextCharFormat format;
    };
    QString text_;
    QList<Part> parts_;
    qsizetype caret_ = 0;
    bool caretShown_ = true;
};

}  // namespace hexlines
