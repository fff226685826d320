#include "ui/linked_lines.h"

#include <QAction>
#include <QScrollBar>
#include <QWidget>

#include "commands/text_area.h"
#include "ui/byte_text_edit.h"

namespace hexlines {

LinkedLines::LinkedLines(QWidget* window, ByteTextEdit* input, ByteTextEdit* output)
    : QObject(window), input_(input), output_(output), lead_(input) {
    scrollTogetherAction_ = new QAction(tr("Scro&ll Together"), window);
    scrollTogetherAction_->setObjectName("scrollTogetherAction");
    scrollTogetherAction_->setCheckable(true);  // off at start; kept for the run
    input_->addAction(scrollTogetherAction_);
    output_->addAction(scrollTogetherAction_);
    connect(scrollTogetherAction_, &QAction::toggled, this, [this](bool on) {
        if (on) scrollTogether(lead_);
    });
    for (ByteTextEdit* area : {input_, output_}) {
        connect(area, &ByteTextEdit::selectionLineChanged, this, [this, area] {
            link();
            scrollTogether(area);
        });
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this, area] { scrollTogether(area); });
    }
}

std::optional<std::pair<std::size_t, std::size_t>> LinkedLines::rowsOfLine(const ByteTextEdit* area,
                                                                           long line) const {
    const auto rows = area == output_
                          ? outputRows_.RowsOf(static_cast<std::size_t>(line))
                          : std::pair(static_cast<std::size_t>(line), static_cast<std::size_t>(line));
    // The empty row behind a text's last break is no line of it; a result
    // ends with a break only where its input does.
    const auto rowCount = static_cast<std::size_t>(area->lineCount());
    const std::size_t lines =
        AreaLineCount(rowCount, area->byteCount(), area->lineBytes(rowCount - 1).empty());
    if (rows.second >= lines) return std::nullopt;
    return rows;
}

// The reverse of rowsOfLine: every row of a result line that spans several leads back to that one
// line.
long LinkedLines::lineOfRow(const ByteTextEdit* area, long row) const {
    return area == output_ ? static_cast<long>(outputRows_.LineOfRow(static_cast<std::size_t>(row))) : row;
}

void LinkedLines::link() {
    for (ByteTextEdit* area : {output_, input_}) {
        const ByteTextEdit* from = other(area);
        area->setLinkedRows(rowsOfLine(area, lineOfRow(from, from->selectionStartLine())));
    }
}

void LinkedLines::scrollTogether(ByteTextEdit* from) {
    if (!scrollTogetherAction_->isChecked() || scrollingTogether_) return;
    // The pair kept level: the line the caret of the area used last is on,
    // and the line that belongs to it in the other.
    const long leadRow = lead_->selectionStartLine();
    const std::optional<std::pair<std::size_t, std::size_t>> rows =
        rowsOfLine(other(lead_), lineOfRow(lead_, leadRow));
    if (!rows) return;
    const auto linkedRow = static_cast<long>(rows->first);
    const long fromRow = from == lead_ ? leadRow : linkedRow;
    const long followerRow = from == lead_ ? linkedRow : leadRow;
    // Example: the input leads with its caret on row 10, linked to output row 14. Scrolled to 7,
    // the input shows the pair at height 3, so the output scrolls to 14 - 3 = 11. Near either end
    // the scroll bar clamps the value.
    const long height = fromRow - from->verticalScrollBar()->value();
    // setValue emits valueChanged at once, which calls this method again for the other area; the
    // flag ends that call before it scrolls back.
    scrollingTogether_ = true;
    other(from)->verticalScrollBar()->setValue(static_cast<int>(followerRow - height));
    scrollingTogether_ = false;
}

}  // namespace hexlines
