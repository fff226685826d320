#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QPoint>
#include <cstddef>

class QMouseEvent;

namespace hexlines {

class ByteTextEdit;

// The mouse in a text area, as in Qt's own editors: a press places the
// caret (Shift extends the selection), a double click selects words and a
// triple click rows, and dragging on selects more of the same, scrolling
// while the pointer is outside the view; a press inside the selection may
// start dragging its text instead. The middle button pastes X11's primary
// selection where it is clicked. A left press and release inside the view
// is reported as the area's click.
class MouseNavigator {
public:
    explicit MouseNavigator(ByteTextEdit& area) : area_(area) {}

    void press(const QMouseEvent& event);
    void move(const QMouseEvent& event);
    void doubleClick(const QMouseEvent& event);
    void release(const QMouseEvent& event);
    // A step of the scrolling while the pointer is outside the view; false
    // for another timer.
    bool autoScroll(int timerId);

private:
    enum class Selecting { kCharacters, kWords, kRows };

    void dragSelection();
    // The selection from where it began to `position`, by characters,
    // words or rows.
    void selectTo(std::size_t position);

    ByteTextEdit& area_;
    bool leftPressedInside_ = false;
    bool mayDragSelection_ = false;
    Selecting selecting_ = Selecting::kCharacters;
    std::size_t selectionOrigin_ = 0;  // where a word or row selection began
    QPoint pressPoint_;
    QPoint doubleClickPoint_;
    QElapsedTimer sinceDoubleClick_;
    QBasicTimer autoScroll_;
    QPoint lastMousePoint_;
};

}  // namespace hexlines
