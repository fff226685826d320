#pragma once

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace hexlines {

class ByteTextEdit;

// Drops on a text area: text goes in where it is dropped, the caret
// following the pointer while it is dragged over (a drag of the area's own
// selection moves it); local files are handed to the window whole, the area
// unchanged. A read-only area takes no drop.
class Dropper {
public:
    explicit Dropper(ByteTextEdit& area) : area_(area) {}

    void enter(QDragEnterEvent& event);
    void move(QDragMoveEvent& event);
    void drop(QDropEvent& event);

private:
    ByteTextEdit& area_;
};

}  // namespace hexlines
