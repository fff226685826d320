#pragma once

#include <QLabel>
#include <QString>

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

    // Shows what `area`'s caret is on.
    void inspect(const ByteTextEdit* area);
    // Says the details to screen readers without moving the focus.
    void say();

private:
    const ByteTextEdit* area_ = nullptr;
};

}  // namespace hexlines
