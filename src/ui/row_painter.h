#pragma once

#include <QPalette>
#include <QPixmap>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "text_view/cell_layout.h"
#include "text_view/row_geometry.h"

class QPainter;

namespace hexlines {

class FontCells;

// Draws a text area's rows: plain runs as the font's glyphs at the places
// the layout gives, other characters one by one, marks as rounded boxes
// holding their short names, drawn once per byte, kind and colouring.
class RowPainter {
public:
    // Marks that join a character (accents) drawn on it at most: more pile
    // up past reading, and thousands of them took seconds a paint. Their
    // bytes stay, and the caret steps through them. Terminals draw a few.
    static constexpr int kMostJoinedDrawn = 16;

    RowPainter(const FontCells& cells, int rowHeight, int ascent);

    // Draws the cells of row `row` between `left` and `right` (layout
    // coordinates) with the painter's x at the view's left edge, in the
    // colours of text selected in `selection`'s colour group (active or
    // inactive), or of text not selected. Returns the x behind the last cell
    // drawn when the row ended in view, else -1.
    Fixed paintRow(QPainter& painter, const CellLayout& layout, const RowGeometry& geometry,
                   std::string_view bytes, std::size_t row, int y, Fixed left, Fixed right,
                   std::optional<QPalette::ColorGroup> selection) const;
    // The colours or the screen changed: marks are drawn anew.
    void setPalette(const QPalette& palette, qreal devicePixelRatio);
    // Marks `rows` (view coordinates), behind their text, as the line that
    // belongs to the other area's caret line: a faint band of the highlight
    // between edges seen in any palette.
    void paintLinkedBand(QPainter& painter, const QRect& rows) const;

private:
    void drawPlainRun(QPainter& painter, std::string_view bytes, Fixed x, int baseline) const;
    void drawCharacter(QPainter& painter, char32_t codePoint, Fixed x, Fixed width, int baseline) const;
    const QPixmap& markPixmap(CellKind kind, unsigned char byte, Fixed width,
                              std::optional<QPalette::ColorGroup> selection) const;

    const FontCells& cells_;
    int rowHeight_;
    int ascent_;
    QPalette palette_;
    QColor bandFill_;
    QColor bandEdge_;
    qreal devicePixelRatio_ = 1.0;
    mutable std::unordered_map<std::uint32_t, QPixmap> markPixmaps_;
};

}  // namespace hexlines
