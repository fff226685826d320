/*
 * Turns an input method's event into composing text with a caret and formatted parts, then
 * measures and paints that text. Positions are UTF-16 units and widths are Fixed, converted to
 * pixels only for drawing. FromEvent clamps the caret and the parts to the text, so the painting
 * can use them as they are. Backgrounds, characters and underlines all get their x from widthOf,
 * which keeps them aligned with each other.
 */
#include "preedit.h"

#include <QInputMethodEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "font_cells.h"

namespace hexlines {

Preedit Preedit::FromEvent(const QInputMethodEvent& event) {
    Preedit preedit;
    preedit.text_ = event.preeditString();
    if (preedit.text_.isEmpty()) return preedit;
    // As in Qt's editors: the caret at the end unless the input method
    // puts it elsewhere, or hides it.
    preedit.caret_ = preedit.text_.size();
    const auto units = preedit.text_.size();
    for (const QInputMethodEvent::Attribute& attribute : event.attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preedit.caret_ = std::clamp<qsizetype>(attribute.start, 0, units);
            // An input method hides its caret by sending a cursor of length 0; the position is
            // kept all the same.
            preedit.caretShown_ = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            const qsizetype start = std::clamp<qsizetype>(attribute.start, 0, units);
            // The end is taken from the unclamped start, so only the overlap with the text
            // remains: in 5 units, start -2 with length 4 gives 0 to 2, and start 3 with length 10
            // gives 3 to 5. A negative length gives an empty range, which is dropped below.
            const qsizetype end = std::clamp<qsizetype>(attribute.start + attribute.length, start, units);
            if (format.isValid() && end > start) preedit.parts_.append({start, end - start, format});
        }
    }
    return preedit;
}

Fixed Preedit::widthOf(const FontCells& cells, qsizetype units) const {
    Fixed width = 0;
    const qsizetype end = std::min(units, text_.size());
    for (qsizetype i = 0; i < end; ++i) {
        char32_t codePoint = text_.at(i).unicode();
        // The look-ahead is bounded by the whole text, not by `end`, so a count that stops inside
        // a surrogate pair includes the pair's full width.
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text_.size() && text_.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text_.at(i), text_.at(i + 1));
            ++i;
        }
        width += cells.CharacterWidth(codePoint);
    }
    return width;
}

void Preedit::paint(QPainter& painter, const FontCells& cells, const QPalette& colours, double x, int y,
                    int rowHeight, int ascent) const {
    const auto pixels = [](Fixed width) {
        return static_cast<double>(width) / static_cast<double>(kFixedUnit);
    };
    const auto box = [&](qsizetype start, qsizetype length) {
        const double from = x + pixels(widthOf(cells, start));
        return QRectF(from, y, x + pixels(widthOf(cells, start + length)) - from, rowHeight);
    };
    painter.save();
    // All backgrounds go down before any character, so a later part's fill cannot cover a glyph
    // already drawn.
    for (const Part& part : parts_) {
        if (part.format.background().style() != Qt::NoBrush)
            painter.fillRect(box(part.start, part.length), part.format.background());
    }
    // Each character where its cells start, as the committed text will be.
    const auto penOf = [&](qsizetype unit) {
        QColor colour = colours.color(QPalette::Text);
        // The loop runs on after a match: where parts overlap, the last one with a foreground
        // wins.
        for (const Part& part : parts_) {
            if (unit >= part.start && unit < part.start + part.length &&
                part.format.foreground().style() != Qt::NoBrush)
                colour = part.format.foreground().color();
        }
        return colour;
    };
    painter.setFont(cells.font());
    for (qsizetype i = 0; i < text_.size();) {
        const qsizetype length = text_.at(i).isHighSurrogate() && i + 1 < text_.size() ? 2 : 1;
        painter.setPen(penOf(i));
        painter.drawText(QPointF(x + pixels(widthOf(cells, i)), y + ascent), text_.mid(i, length));
        i += length;
    }
    const auto underline = [&](qsizetype start, qsizetype length, const QColor& colour, Qt::PenStyle style) {
        const QRectF under = box(start, length);
        painter.setPen(QPen(colour, 1, style));
        // Half a pixel up keeps the 1-pixel line inside the row: with y 10 and height 20 it is
        // centred on 29.5 and covers 29 to 30.
        painter.drawLine(QPointF(under.left(), under.bottom() - 0.5),
                         QPointF(under.right(), under.bottom() - 0.5));
    };
    if (parts_.isEmpty()) underline(0, text_.size(), colours.color(QPalette::Text), Qt::SolidLine);
    for (const Part& part : parts_) {
        const QTextCharFormat& format = part.format;
        if (format.underlineStyle() == QTextCharFormat::NoUnderline && !format.fontUnderline()) continue;
        const QColor colour = format.underlineColor().isValid() ? format.underlineColor() : penOf(part.start);
        // Styles other than dots and dashes, waves included, are drawn as a solid line.
        const Qt::PenStyle style = format.underlineStyle() == QTextCharFormat::DotLine ? Qt::DotLine
                                   : format.underlineStyle() == QTextCharFormat::DashUnderline
                                       ? Qt::DashLine
                                       : Qt::SolidLine;
        underline(part.start, part.length, colour, style);
    }
    painter.restore();
}

}  // namespace hexlines
