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
    : area_(area), session_(session), cells_(cells), rowHeight_(rowHeight) {}

int TextViewport::visibleRows() const {
    return std::max(1, area_.viewport()->height() / rowHeight_);
}

std::size_t TextViewport::firstRow() const {
    return static_cast<std::size_t>(area_.verticalScrollBar()->value());
}

Fixed TextViewport::left() const {
    return static_cast<Fixed>(area_.horizontalScrollBar()->value()) * kFixedUnit;
}

Fixed TextViewport::xOf(std::size_t position) const {
    const TextBuffer& buffer = session_.Buffer();
    const std::size_t row = buffer.RowOf(position);
    return session_.Geometry().XOf(row, std::min(position, buffer.RowEnd(row)) - buffer.RowStart(row));
}

std::size_t TextViewport::positionAt(QPoint point) const {
    const TextBuffer& buffer = session_.Buffer();
    const int rowInView = point.y() < 0 ? -1 : point.y() / rowHeight_;
    const auto lastRow = static_cast<long>(buffer.RowCount()) - 1;
    const auto row = static_cast<std::size_t>(
        std::clamp(static_cast<long>(area_.verticalScrollBar()->value()) + rowInView, 0L, lastRow));
    const Fixed x = left() + static_cast<Fixed>(point.x() - kTextIndent) * kFixedUnit;
    return buffer.RowStart(row) + session_.Geometry().ByteAtX(row, std::max<Fixed>(0, x));
}

QPoint TextViewport::cellTopLeft(std::size_t position, Fixed further) const {
    const auto row = static_cast<long>(session_.Buffer().RowOf(position));
    return {kTextIndent + static_cast<int>((xOf(position) + further) / kFixedUnit) -
                area_.horizontalScrollBar()->value(),
            static_cast<int>(row - area_.verticalScrollBar()->value()) * rowHeight_};
}

QPoint TextViewport::characterMiddle(long row, long column) const {
    row = std::clamp(row, 0L, static_cast<long>(session_.Buffer().RowCount()) - 1);
    const TextOffsets& offsets = session_.Offsets();
    const std::size_t rowStart = session_.Buffer().RowStart(static_cast<std::size_t>(row));
    const std::size_t position = offsets.PositionOf(offsets.OffsetOf(rowStart) + column);
    // The row asked for, also where the column runs past its end.
    const int y = static_cast<int>(row - area_.verticalScrollBar()->value()) * rowHeight_;
    return {cellTopLeft(position).x() + 1, y + rowHeight_ / 2};
}

QRect TextViewport::rowsBand(std::size_t first, std::size_t last) const {
    const std::size_t top = firstRow();
    const std::size_t bottom = top + static_cast<std::size_t>(visibleRows());
    if (last < top || first > bottom) return {};
    const int from = static_cast<int>(std::max(first, top) - top);
    const int to = static_cast<int>(std::min(last, bottom) - top);
    return {0, from * rowHeight_, area_.viewport()->width(), (to - from + 1) * rowHeight_};
}

void TextViewport::startWidths(std::size_t longestRow) {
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
    vertical->setRange(0, std::max(0, rows - visibleRows()));
    vertical->setPageStep(visibleRows());
    QScrollBar* horizontal = area_.horizontalScrollBar();
    const Fixed widest = std::max<Fixed>(widestRow_, session_.Geometry().WidestMeasured());
    const Fixed cell = cells_.CellWidth();
    const Fixed extent = widest / kFixedUnit + 2 * kTextIndent + cell / kFixedUnit + 1;
    const int width = static_cast<int>(std::min<Fixed>(extent, INT32_MAX / 2));
    const int viewWidth = area_.viewport()->width();
    horizontal->setRange(0, std::max(0, width - viewWidth));
    horizontal->setPageStep(viewWidth);
    horizontal->setSingleStep(static_cast<int>(std::max<Fixed>(1, cell / kFixedUnit)));
}

void TextViewport::reveal(std::size_t position) {
    const auto row = static_cast<long>(session_.Buffer().RowOf(position));
    QScrollBar* vertical = area_.verticalScrollBar();
    if (row < vertical->value()) vertical->setValue(static_cast<int>(row));
    if (row >= vertical->value() + visibleRows())
        vertical->setValue(static_cast<int>(row) - visibleRows() + 1);
    const Fixed x = xOf(position) / kFixedUnit;
    QScrollBar* horizontal = area_.horizontalScrollBar();
    const int viewWidth = area_.viewport()->width();
    const int margin = viewWidth / 4;
    if (x < horizontal->value()) horizontal->setValue(static_cast<int>(std::max<Fixed>(0, x - margin)));
    if (x + 2 * kTextIndent >= horizontal->value() + viewWidth) {
        if (x > horizontal->maximum()) noteRowWidth(x * kFixedUnit);
        horizontal->setValue(static_cast<int>(x) - viewWidth + margin);
    }
}

}  // namespace hexlines
