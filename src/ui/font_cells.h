#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QString>
#include <array>
#include <cstdint>
#include <unordered_map>

#include "text_view/cell_layout.h"

namespace hexlines {

// The widths of a text area's cells in its fixed-pitch face: a character
// takes one or two whole cells (zero for marks that join the character
// before them), so the columns stay aligned; a control byte, a byte that
// starts no character or a byte order mark is a mark as wide as its short
// name. The face decides
// for the characters it has glyphs for, each measured once; Unicode's width
// decides for the rest (UnicodeCells).
class FontCells final : public CellMetrics {
public:
    explicit FontCells(const QFont& font);

    Fixed CellWidth() const override { return cellWidth_; }
    Fixed CharacterWidth(char32_t codePoint) const override;
    Fixed MarkWidth(CellKind kind, unsigned char byte) const override;
    // How wide the character is drawn, in pixels, whichever face draws it:
    // what a painter fits into the character's cells. Measured once.
    double glyphAdvance(char32_t codePoint) const;

    const QFont& font() const { return font_; }
    // The face of the text inside marks: a little smaller, so that a mark
    // stays within its row.
    const QFont& markFont() const { return markFont_; }
    // The font's own glyphs for printable ASCII, looked up once, so that a
    // run is drawn with every glyph at the place the layout computed. Not
    // valid where the font engine gives no raw font.
    const QRawFont& rawFont() const { return rawFont_; }
    quint32 asciiGlyph(char c) const { return asciiGlyphs_[static_cast<std::size_t>(c - 0x20)]; }

    // The text a mark shows: "NUL", "LF" ... for a control byte, "xFF" for a
    // byte that starts no character, "BOM" for a byte order mark.
    static QString markText(CellKind kind, unsigned char byte);

private:
    QFont font_;
    QFont markFont_;
    QFontMetricsF metrics_;
    QFontMetricsF markMetrics_;
    Fixed cellWidth_;
    QRawFont rawFont_;
    std::array<quint32, 0x7F - 0x20> asciiGlyphs_{};
    mutable std::unordered_map<char32_t, double> glyphAdvances_;
    mutable std::unordered_map<std::uint32_t, Fixed> markWidths_;
};

}  // namespace hexlines
