#include "row_painter.h"

#include <QGlyphRun>
#include <QPainter>
#include <cmath>

#include "font_cells.h"
#include "ui/contrast.h"

namespace hexlines {
namespace {

constexpr int kLinkedBandAlpha = 48;  // of 255: the linked line's band
// Against the background: what WCAG asks of the parts of a view that must
// be seen (the band's edges, the marks' boxes).
constexpr double kSeenContrast = 3.0;

double pixels(Fixed x) {
    return static_cast<double>(x) / static_cast<double>(kFixedUnit);
}

}  // namespace

RowPainter::RowPainter(const FontCells& cells, int rowHeight, int ascent)
    : cells_(cells), rowHeight_(rowHeight), ascent_(ascent) {}

void RowPainter::setPalette(const QPalette& palette, qreal devicePixelRatio) {
    palette_ = palette;
    devicePixelRatio_ = devicePixelRatio;
    markPixmaps_.clear();
    // The band itself stays faint, so that the text on it and a selection
    // across it read as elsewhere; its edges have the contrast that marks
    // a part of the view (3:1) in light and dark palettes alike, as the
    // quietest colour from the base toward the highlight (then the text)
    // that has it. A fill of that contrast would look like the selection.
    const QColor base = palette.color(QPalette::Base);
    bandFill_ = palette.color(QPalette::Highlight);
    bandFill_.setAlpha(kLinkedBandAlpha);
    bandEdge_ = firstWithContrast(
        base, {base, palette.color(QPalette::Highlight), palette.color(QPalette::Text)}, kSeenContrast);
}

void RowPainter::paintLinkedBand(QPainter& painter, const QRect& rows) const {
    painter.fillRect(rows, bandFill_);
    painter.fillRect(QRect(rows.left(), rows.top(), rows.width(), 1), bandEdge_);
    painter.fillRect(QRect(rows.left(), rows.bottom(), rows.width(), 1), bandEdge_);
}

void RowPainter::drawPlainRun(QPainter& painter, std::string_view bytes, Fixed x, int baseline) const {
    // Without a raw font there are no glyph indexes to place, so the painter lays out the run
    // itself, from its first x.
    if (!cells_.rawFont().isValid()) {
        painter.drawText(QPointF(pixels(x), baseline),
                         QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return;
    }
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(static_cast<qsizetype>(bytes.size()));
    positions.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        indexes.append(cells_.asciiGlyph(bytes[i]));
        // Each place is computed from the start of the run in fixed-point units. Adding up rounded
        // pixel widths would let a long run drift away from its cells.
        positions.append(QPointF(pixels(x + static_cast<Fixed>(i) * cells_.CellWidth()), 0));
    }
    QGlyphRun run;
    run.setRawFont(cells_.rawFont());
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(0, baseline), run);
}

// A fallback face may draw a character wider than the cells Unicode gives
// it: it is narrowed to fit them, so that it covers no neighbour.
void RowPainter::drawCharacter(QPainter& painter, char32_t codePoint, Fixed x, Fixed width,
                               int baseline) const {
    constexpr double kOverhang = 0.5;  // pixels a glyph may reach past its cells
    const char32_t character[] = {codePoint};
    const QString text = QString::fromUcs4(character, 1);
    const double advance = cells_.glyphAdvance(codePoint);
    const double room = pixels(width);
    // A zero width belongs to a character that joins the one before it. It is drawn unscaled, as a
    // scale of 0 would make it vanish. Past this test advance is above zero, so the division below
    // is sound.
    if (width == 0 || advance <= room + kOverhang) {
        painter.drawText(QPointF(pixels(x), baseline), text);
        return;
    }
    painter.save();
    // The origin moves to the glyph first, so that the scaling leaves its left edge in place. With
    // room 16 and advance 20 the glyph is drawn at 0.8 of its width.
    painter.translate(pixels(x), baseline);
    painter.scale(room / advance, 1.0);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

// Binary results are full of marks, and a rounded box with text is slow to
// draw each time.
const QPixmap& RowPainter::markPixmap(CellKind kind, unsigned char byte, Fixed width,
                                      std::optional<QPalette::ColorGroup> selection) const {
    const std::uint32_t key = byte | static_cast<std::uint32_t>(kind) << 8 |
                              (selection ? (static_cast<std::uint32_t>(*selection) + 1) << 16 : 0U);
    const auto known = markPixmaps_.find(key);
    if (known != markPixmaps_.end()) return known->second;
    QPixmap pixmap(QSize(static_cast<int>(std::ceil(pixels(width))), rowHeight_) * devicePixelRatio_);
    pixmap.setDevicePixelRatio(devicePixelRatio_);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A box in the text's colour, its name in the background's.
    const QColor background =
        selection ? palette_.color(*selection, QPalette::Highlight) : palette_.color(QPalette::Base);
    const QColor text =
        selection ? palette_.color(*selection, QPalette::HighlightedText) : palette_.color(QPalette::Text);
    painter.setBrush(firstWithContrast(background, {text}, kSeenContrast));
    painter.setPen(Qt::NoPen);
    const QRectF box(1, 1, pixels(width) - 2, rowHeight_ - 2);
    painter.drawRoundedRect(box, 2, 2);
    painter.setPen(background);
    painter.setFont(cells_.markFont());
    painter.drawText(box, Qt::AlignCenter, FontCells::markText(kind, byte));
    painter.end();
    return markPixmaps_.emplace(key, std::move(pixmap)).first->second;
}

Fixed RowPainter::paintRow(QPainter& painter, const CellLayout& layout, const RowGeometry& geometry,
                           std::string_view bytes, std::size_t row, int y, Fixed left, Fixed right,
                           std::optional<QPalette::ColorGroup> selection) const {
    const Fixed cellWidth = cells_.CellWidth();
    const int baseline = y + ascent_;
    const RowGeometry::Checkpoint start = geometry.CheckpointAtOrBeforeX(row, left);
    painter.setPen(selection ? palette_.color(*selection, QPalette::HighlightedText)
                             : palette_.color(QPalette::Text));
    std::size_t byte = start.byte;
    Fixed x = start.x;
    int joined = 0;  // characters joined to the last one with a width
    while (byte < bytes.size()) {
        if (x >= right) return -1;
        const Cell cell = layout.CellAt(bytes, byte, x);
        joined = cell.width == 0 ? joined + 1 : 0;
        if (joined == kMostJoinedDrawn + 1) {
            // The rest of the pile from a long row's last checkpoint at its
            // x, not walked mark by mark.
            const RowGeometry::Checkpoint along = geometry.CheckpointAtOrBeforeX(row, x);
            if (along.byte > byte) {
                byte = along.byte;
                x = along.x;
                continue;
            }
        }
        if (x + cell.width > left && joined <= kMostJoinedDrawn) {
            const Fixed viewX = x - left;
            switch (cell.kind) {
                case CellKind::kPlainRun: {
                    const auto skip = static_cast<std::size_t>(std::max<Fixed>(0, (left - x) / cellWidth));
                    const auto shown = std::min(cell.length - skip,
                                                static_cast<std::size_t>((right - left) / cellWidth + 2));
                    drawPlainRun(painter, bytes.substr(cell.byte + skip, shown),
                                 viewX + static_cast<Fixed>(skip) * cellWidth, baseline);
                    break;
                }
                case CellKind::kCharacter:
                    drawCharacter(painter, cell.codePoint, viewX, cell.width, baseline);
                    break;
                case CellKind::kControlMark:
                case CellKind::kByteMark:
                case CellKind::kBomMark:
                    painter.drawPixmap(QPointF(pixels(viewX), y),
                                       markPixmap(cell.kind, static_cast<unsigned char>(cell.codePoint),
                                                  cell.width, selection));
                    break;
                case CellKind::kTab:
                    break;
            }
        }
        x += cell.width;
        byte += cell.length;
    }
    return start.byte == 0 ? x : -1;
}

}  // namespace hexlines
