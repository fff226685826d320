#pragma once

#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <cstdint>

#include "text_view/cell_layout.h"
#include "text_view/scroll_scale.h"

class QAbstractScrollArea;

namespace hexlines {

class EditSession;
class FontCells;

// Where a text area's text lies in its viewport, in the viewport's
// coordinates: the byte under a point, the cell of a byte, the rows in
// view; and the scroll bars, whose reach follows the rows and the widest
// row seen, and which bring a byte into view. The view's place across the
// rows is its own, in 64-bit pixels; the horizontal bar stands for it,
// scaled where the widest row is wider than the bar's int reaches.
class TextViewport {
public:
    static constexpr int kTextIndent = 2;  // pixels left of the text

    TextViewport(QAbstractScrollArea& area, const EditSession& session, const FontCells& cells,
                 int rowHeight);
    ~TextViewport();
    TextViewport(const TextViewport&) = delete;
    TextViewport& operator=(const TextViewport&) = delete;

    int rowHeight() const { return rowHeight_; }
    // Whole rows the viewport shows (at least one).
    int visibleRows() const;
    std::size_t firstRow() const;
    // The text's x at the viewport's left edge, in 1/64 pixel.
    Fixed left() const;
    // The text's x at the viewport's left edge, in pixels.
    std::int64_t horizontalOffset() const { return offset_; }
    // Scrolls sideways to `pixels` (held within the bar's reach).
    void scrollHorizontallyTo(std::int64_t pixels);
    // As far right as the bar goes.
    bool atRightEnd() const { return offset_ >= horizontal_.Maximum(); }
    // The text's x of `position` from the start of its row, in 1/64 pixel.
    Fixed xOf(std::size_t position) const;
    // The byte whose cell `point` is in, or the nearest row's nearest.
    std::size_t positionAt(QPoint point) const;
    // The top left corner of `position`'s cell.
    // `further` (the text being composed there, say) to the right.
    QPoint cellTopLeft(std::size_t position, Fixed further = 0) const;
    // The middle of the cell of character `column` (from 0) of `row`.
    QPoint characterMiddle(long row, long column) const;
    // The band of rows first..last (both included) in view; empty when
    // none of them is.
    QRect rowsBand(std::size_t first, std::size_t last) const;

    // A whole new text: until a row is measured, its width is taken as a
    // cell per byte.
    void startWidths(std::size_t longestRow);
    // A row painted `width` wide: the horizontal bar reaches it.
    void noteRowWidth(Fixed width);
    void updateScrollBars();
    // Scrolls so that `position`'s row and cell are in view, with a margin
    // sideways.
    void reveal(std::size_t position);

private:
    // The bar moved by the user (dragged, stepped, the wheel).
    void barMoved(int value);
    // The bar put where the view is, without the bar moving the view.
    void placeBar();

    QAbstractScrollArea& area_;
    const EditSession& session_;
    const FontCells& cells_;
    int rowHeight_;
    Fixed widestRow_ = 0;
    std::int64_t offset_ = 0;  // pixels
    ScrollScale horizontal_;
    bool placingBar_ = false;
    QMetaObject::Connection barMoves_;
};

}  // namespace hexlines
