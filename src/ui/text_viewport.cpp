/*
 * Converts between byte positions in the text and points in the view, and keeps the scroll bars in
 * step with both. The horizontal offset is kept in pixels as a 64-bit number, and horizontal_
 * scales it to the bar's int values and back; the vertical bar counts rows directly. The
 * horizontal range follows the widest row known so far, so it grows through noteRowWidth as wider
 * rows turn up, and reveal widens it before scrolling beyond it.
 */
#include "text_viewport.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdint>

#include "font_cells.h"
#include "text_view/edit_session.h"

namespace hexlines {

TextViewport::TextViewport(QAbstractScrollArea& area, const EditSession& session, const FontCells& cells,
                           int rowHeight)
    : area_(area), session_(session), cells_(cells), rowHeight_(rowHeight) {
    barMoves_ = QObject::connect(area_.horizontalScrollBar(), &QScrollBar::valueChanged, &area_,
                                 [this](int value) { barMoved(value); });
}

TextViewport::~TextViewport() {
    // The connection's context is the scroll area, which may outlive this object, while its lambda
    // holds `this`.
    QObject::disconnect(barMoves_);
}

void TextViewport::barMoved(int value) {
    // Values set by placeBar come back here as signals; converting them would replace the exact
    // offset with one rounded to the bar's scale.
    if (placingBar_) return;
    offset_ = horizontal_.PositionOf(value);
}

void TextViewport::placeBar() {
    placingBar_ = true;
    QScrollBar* bar = area_.horizontalScrollBar();
    bar->setRange(0, horizontal_.BarMaximum());
    bar->setValue(horizontal_.BarValueOf(offset_));
    placingBar_ = false;
}

void TextViewport::scrollHorizontallyTo(std::int64_t pixels) {
    pixels = std::clamp<std::int64_t>(pixels, 0, horizontal_.Maximum());
    if (pixels == offset_) return;
    offset_ = pixels;
    placeBar();
    // A scaled bar may not move for a few pixels.
    area_.viewport()->update();
}

int TextViewport::visibleRows() const {
    // Counts whole rows: a view 105 high with rows of 20 gives 5. At least 1, so that paging still
    // moves in a tiny view.
    return std::max(1, area_.viewport()->height() / rowHeight_);
}

std::size_t TextViewport::firstRow() const {
    return static_cast<std::size_t>(area_.verticalScrollBar()->value());
}

Fixed TextViewport::left() const {
    return offset_ * kFixedUnit;
}

Fixed TextViewport::xOf(std::size_t position) const {
    const TextBuffer& buffer = session_.Buffer();
    const std::size_t row = buffer.RowOf(position);
    // A position behind the row's end, as within a line break, gets the x of the end.
    return session_.Geometry().XOf(row, std::min(position, buffer.RowEnd(row)) - buffer.RowStart(row));
}

std::size_t TextViewport::positionAt(QPoint point) const {
    const TextBuffer& buffer = session_.Buffer();
    // Division rounds towards zero, so y = -5 would give the first row in view; -1 gives the row
    // above it, which lets a drag past the top edge reach further up.
    const int rowInView = point.y() < 0 ? -1 : point.y() / rowHeight_;
    const auto lastRow = static_cast<long>(buffer.RowCount()) - 1;
    const auto row = static_cast<std::size_t>(
        std::clamp(static_cast<long>(area_.verticalScrollBar()->value()) + rowInView, 0L, lastRow));
    const Fixed x = left() + static_cast<Fixed>(point.x() - kTextIndent) * kFixedUnit;
    return buffer.RowStart(row) + session_.Geometry().ByteAtX(row, std::max<Fixed>(0, x));
}

QPoint TextViewport::cellTopLeft(std::size_t position, Fixed further) const {
    const auto row = static_cast<long>(session_.Buffer().RowOf(position));
    // Far out of view, held where an int goes.
    constexpr std::int64_t kFarOut = std::int64_t{1} << 30;
    const std::int64_t x = (xOf(position) + further) / kFixedUnit - offset_;
    return {kTextIndent + static_cast<int>(std::clamp(x, -kFarOut, kFarOut)),
            static_cast<int>(row - area_.verticalScrollBar()->value()) * rowHeight_};
}

QPoint TextViewport::characterMiddle(long row, long column) const {
    row = std::clamp(row, 0L, static_cast<long>(session_.Buffer().RowCount()) - 1);
    const TextOffsets& offsets = session_.Offsets();
    const std::size_t rowStart = session_.Buffer().RowStart(static_cast<std::size_t>(row));
    // The column counts in text offsets, not bytes, so the row's start is converted to an offset,
    // moved by the column and converted back.
    const std::size_t position = offsets.PositionOf(offsets.OffsetOf(rowStart) + column);
    // The row asked for, also where the column runs past its end.
    const int y = static_cast<int>(row - area_.verticalScrollBar()->value()) * rowHeight_;
    // One pixel to the right falls inside the character instead of on the boundary with the one
    // before.
    return {cellTopLeft(position).x() + 1, y + rowHeight_ / 2};
}

QRect TextViewport::rowsBand(std::size_t first, std::size_t last) const {
    const std::size_t top = firstRow();
    // The row behind the last whole one, which may show in part. With top 10 and 5 whole rows,
    // rows 8 to 12 give a band from y 0, three rows high.
    const std::size_t bottom = top + static_cast<std::size_t>(visibleRows());
    if (last < top || first > bottom) return {};
    const int from = static_cast<int>(std::max(first, top) - top);
    const int to = static_cast<int>(std::min(last, bottom) - top);
    return {0, from * rowHeight_, area_.viewport()->width(), (to - from + 1) * rowHeight_};
}

void TextViewport::startWidths(std::size_t longestRow) {
    // A first estimate of one cell for each unit of length, until wider rows are noted. The bars
    // stay as they are until updateScrollBars runs.
    widestRow_ = static_cast<Fixed>(longestRow) * cells_.CellWidth();
}

void TextViewport::noteRowWidth(Fixed width) {
    if (width <= widestRow_) return;
    widestRow_ = width;
    updateScrollBars();
}

void TextViewport::updateScrollBars() {
    QScrollBar* vertical = area_.verticalScrollBar();
    const int rows = static_cast<int>(std::min<std::size_t>(session_.Buffer().RowCount(), INT32_MAX));
    // With 100 rows and 20 in view the bar ends at 80, where the last row stands at the bottom.
    vertical->setRange(0, std::max(0, rows - visibleRows()));
    vertical->setPageStep(visibleRows());
    QScrollBar* horizontal = area_.horizontalScrollBar();
    const Fixed widest = std::max<Fixed>(widestRow_, session_.Geometry().WidestMeasured());
    const Fixed cell = cells_.CellWidth();
    // The widest row with an indent on both sides and one spare cell; the 1 makes up for pixels
    // lost in the divisions.
    const std::int64_t extent = widest / kFixedUnit + 2 * kTextIndent + cell / kFixedUnit + 1;
    const int viewWidth = area_.viewport()->width();
    horizontal_ = ScrollScale(extent - viewWidth);
    // The range can shrink when the text gets shorter or the view wider, so the offset is pulled
    // back before the bar is placed from it.
    if (offset_ > horizontal_.Maximum()) {
        offset_ = horizontal_.Maximum();
        area_.viewport()->update();
    }
    placeBar();
    horizontal->setPageStep(horizontal_.BarStepOf(viewWidth));
    horizontal->setSingleStep(horizontal_.BarStepOf(cell / kFixedUnit));
}

void TextViewport::reveal(std::size_t position) {
    const auto row = static_cast<long>(session_.Buffer().RowOf(position));
    QScrollBar* vertical = area_.verticalScrollBar();
    if (row < vertical->value()) vertical->setValue(static_cast<int>(row));
    if (row >= vertical->value() + visibleRows())
        vertical->setValue(static_cast<int>(row) - visibleRows() + 1);
    const std::int64_t x = xOf(position) / kFixedUnit;
    const int viewWidth = area_.viewport()->width();
    const int margin = viewWidth / 4;
    // Leaves a quarter of the view before the position: at x 1000 in a view 800 wide, the offset
    // becomes 800.
    if (x < offset_) scrollHorizontallyTo(x - margin);
    if (x + 2 * kTextIndent >= offset_ + viewWidth) {
        // Scrolling is clamped to the known range, so a row that reaches further must widen it
        // first.
        if (x > horizontal_.Maximum()) noteRowWidth(x * kFixedUnit);
        scrollHorizontallyTo(x - viewWidth + margin);
    }
}

}  // namespace hexlines
