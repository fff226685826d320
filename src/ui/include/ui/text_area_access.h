#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstddef>

namespace hexlines {

class EditSession;

// What a text area's screen-reader interface needs of the area: its
// editing core to read, and the few things only the widget can do.
class TextAreaAccess {
public:
    virtual ~TextAreaAccess() = default;
    virtual const EditSession& editSession() const = 0;
    virtual bool isTextReadOnly() const = 0;
    // Selects [anchor, cursor) (byte positions) and shows the caret.
    virtual void selectBytes(std::size_t anchor, std::size_t cursor) = 0;
    // Replaces [from, to) with `text` as typing would, undoable.
    virtual void replaceBytes(std::size_t from, std::size_t to, const QString& text) = 0;
    // The character at `position` on the screen, and the position at a
    // point on the screen.
    virtual QRect screenRectOf(std::size_t position) const = 0;
    virtual std::size_t positionAtScreenPoint(QPoint point) const = 0;
};

}  // namespace hexlines
