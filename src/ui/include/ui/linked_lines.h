#pragma once

#include <QObject>
#include <cstddef>
#include <optional>
#include <utility>

#include "commands/line_rows.h"

class QAction;
class QWidget;

namespace hexlines {

class ByteTextEdit;

// Output line N belongs to input line N: each area marks the line that
// belongs to the one the other's caret is on, and with Scroll Together (both
// context menus, off at start) keeps that pair at one height while either
// area scrolls or its caret moves. A result line that holds a CR LF takes
// more than one row of the output.
class LinkedLines : public QObject {
    Q_OBJECT
public:
    LinkedLines(QWidget* window, ByteTextEdit* input, ByteTextEdit* output);

    // The rows each line of the output area's new text takes.
    void setOutputRows(LineRows rows) { outputRows_ = std::move(rows); }
    const LineRows& outputRows() const { return outputRows_; }
    // The rows of output lines that gave way to others (see LineRows::Replace).
    void replaceOutputLines(std::size_t first, std::size_t removed, std::size_t added, const LineRows& rows) {
        outputRows_.Replace(first, removed, added, rows);
    }
    // Marks the lines that belong to the carets' lines anew.
    void link();
    // The area whose caret leads when they scroll together: the one used last.
    void setLead(ByteTextEdit* area) { lead_ = area; }

private:
    void scrollTogether(ByteTextEdit* from);
    // The rows of line `line` in `area`; nothing for no line of it.
    std::optional<std::pair<std::size_t, std::size_t>> rowsOfLine(const ByteTextEdit* area, long line) const;
    long lineOfRow(const ByteTextEdit* area, long row) const;
    ByteTextEdit* other(const ByteTextEdit* area) const { return area == input_ ? output_ : input_; }

    ByteTextEdit* input_;
    ByteTextEdit* output_;
    ByteTextEdit* lead_;
    LineRows outputRows_;  // of the last result
    QAction* scrollTogetherAction_;
    bool scrollingTogether_ = false;
};

}  // namespace hexlines
