#pragma once

#include <QLabel>
#include <QString>

class QTimer;

namespace hexlines {

class ByteTextEdit;

// What the caret of the area used last is on, beside the areas: its line
// and column, its byte in the line, the bytes under it or the selected
// ones in hex and decimal, the character's code point, and the selection's
// length in bytes and characters. Its accessible name reads the same in
// words and follows every move; say() speaks it (Say Caret Details).
class CaretInspector : public QLabel {
    Q_OBJECT
public:
    explicit CaretInspector(QWidget* parent);

    // Shows what `area`'s caret is on, once the events waiting now are
    // handled (on a row of more than a megabyte, a moment later): a key's
    // or click's own answer comes first, and a burst of moves is looked at
    // once. The first look far along a long row counts its characters up
    // to the caret.
    void inspect(const ByteTextEdit* area);
    // Says the details to screen readers without moving the focus.
    void say();

private:
    void showDetails();
    void showDetailsOf(const ByteTextEdit& area);

    const ByteTextEdit* area_ = nullptr;
    QTimer* pending_;
};

}  // namespace hexlines
