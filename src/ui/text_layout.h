#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "encoding/code_page.h"

namespace hexlines {

// Where the bytes of a row go in a fixed-pitch face, without laying out the
// row as a whole: a run of printable ASCII bytes takes one cell each; another
// character takes one or two cells (zero for marks that join the character
// before them); a tab goes on to the next multiple of eight cells; a control
// byte, and a byte that starts no character, is a mark of its own width.
// Positions are in 1/64 pixel as 64-bit integers, so that far out along a
// long row they neither overflow nor drift.
class TextLayout {
public:
    using Fixed = std::int64_t;
    static constexpr Fixed kUnit = 64;                // one pixel
    static constexpr std::size_t kLongestRun = 4096;  // bytes in one plain-run cell

    enum class Kind { kPlainRun, kCharacter, kTab, kControlMark, kByteMark };
    struct Cell {
        std::size_t byte = 0;    // from the start of the row
        std::size_t length = 0;  // bytes
        Kind kind = Kind::kPlainRun;
        char32_t codePoint = 0;  // of a character, or the byte of a mark
        Fixed width = 0;         // of the whole run for a plain run
    };

    TextLayout(const QFont& font, std::shared_ptr<const CodePage> codePage);

    const CodePage& codePage() const { return *codePage_; }
    const QFont& font() const { return font_; }
    // The face of the text inside marks: a little smaller, so that a mark
    // stays within its row.
    const QFont& markFont() const { return markFont_; }
    Fixed cellWidth() const { return cellWidth_; }

    // The cell that starts at `byte` of `row`, placed at `x` (a tab's width
    // depends on where it stands).
    Cell cellAt(std::string_view row, std::size_t byte, Fixed x) const;

    // Calls visit(cell, x) for the cells of `row` from the one starting at
    // `byte` (a character boundary) placed at `x`, until it returns false or
    // the row ends. Returns the x behind the last cell visited.
    template <typename Visit>
    Fixed forEachCell(std::string_view row, std::size_t byte, Fixed x, Visit visit) const {
        while (byte < row.size()) {
            const Cell cell = cellAt(row, byte, x);
            if (!visit(cell, x)) return x;
            x += cell.width;
            byte += cell.length;
        }
        return x;
    }

    // The font's own glyphs for printable ASCII, looked up once, so that a
    // run is drawn with every glyph at the place the layout computed. Not
    // valid where the font engine gives no raw font.
    const QRawFont& rawFont() const { return rawFont_; }
    quint32 asciiGlyph(char c) const { return asciiGlyphs_[static_cast<std::size_t>(c - 0x20)]; }

    // How many UTF-16 code units a cell reads as (see textOf).
    static std::int64_t utf16Length(const Cell& cell);

    // The text a mark shows: "NUL", "LF" ... for a control byte, "xFF" for a
    // byte that starts no character.
    static QString markText(Kind kind, char32_t byte);
    // How a cell reads as text (copying, screen readers): a character as
    // itself, a control byte as its picture (U+2400 + byte), a byte mark as
    // U+FFFD, a tab as a tab.
    static QString textOf(std::string_view row, const Cell& cell);

private:
    Fixed characterWidth(char32_t codePoint) const;
    Fixed markWidth(Kind kind, char32_t byte) const;

    QFont font_;
    QFont markFont_;
    QFontMetricsF metrics_;
    QFontMetricsF markMetrics_;
    std::shared_ptr<const CodePage> codePage_;
    Fixed cellWidth_;
    QRawFont rawFont_;
    std::array<quint32, 0x7F - 0x20> asciiGlyphs_{};
    mutable std::unordered_map<char32_t, Fixed> characterWidths_;
    mutable std::unordered_map<std::uint32_t, Fixed> markWidths_;
};

// Length of the run of printable ASCII bytes (0x20-0x7E) at the start of
// `bytes`.
std::size_t PlainAsciiPrefix(std::string_view bytes);

}  // namespace hexlines
