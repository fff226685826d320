#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "encoding/code_page.h"

namespace hexlines {

// Positions along a row, in 1/64 pixel as 64-bit integers, so that far out
// along a long row they neither overflow nor drift.
using Fixed = std::int64_t;
inline constexpr Fixed kFixedUnit = 64;  // one pixel

// kBomMark: a byte order mark (U+FEFF), which no face shows, as a mark of
// its own wherever it stands in a row; its bytes stay the character's.
enum class CellKind { kPlainRun, kCharacter, kTab, kControlMark, kByteMark, kBomMark };

inline constexpr char32_t kByteOrderMark = 0xFEFF;

// The cells a character takes by Unicode's East Asian Width, where the
// font itself has no glyph for it and a fallback face draws it: two for a
// wide or fullwidth character, one for any other. Terminals count cells the
// same way, and it needs no font, so a row of a gigabyte is laid out
// without asking the system's fonts about each of its characters.
int UnicodeCells(char32_t codePoint);

// The widths the widget's font gives; asked at most once per character
// or mark as far as the text in view needs them.
class CellMetrics {
public:
    virtual ~CellMetrics() = default;
    // One cell of the fixed-pitch face.
    virtual Fixed CellWidth() const = 0;
    // 0 for a character that joins the one before it, else one or two cells.
    virtual Fixed CharacterWidth(char32_t codePoint) const = 0;
    // A control byte's or invalid byte's mark, or a byte order mark's
    // (whose `byte` means nothing).
    virtual Fixed MarkWidth(CellKind kind, unsigned char byte) const = 0;
};

// A piece of a row: a run of printable ASCII bytes (one cell each), a
// character, a tab, a byte shown as a mark of its own, or a byte order mark.
struct Cell {
    std::size_t byte = 0;    // from the start of the row
    std::size_t length = 0;  // bytes
    CellKind kind = CellKind::kPlainRun;
    char32_t codePoint = 0;  // of a character or a byte order mark, or the byte of a mark
    Fixed width = 0;         // of the whole run for a plain run; 0 from SegmentAt
};

// Where the bytes of a row go, without laying out the row as a whole: runs
// of printable ASCII are cut into pieces of at most kLongestRun bytes, so a
// cell of a long row is found without scanning the rest of it.
class CellLayout {
public:
    static constexpr std::size_t kLongestRun = 4096;
    static constexpr int kTabCells = 8;

    CellLayout(std::shared_ptr<const CodePage> codePage, const CellMetrics& metrics);

    const CodePage& codePage() const { return *codePage_; }
    void SetCodePage(std::shared_ptr<const CodePage> codePage) {
        codePage_ = std::move(codePage);
        byteWidths_.reset();
        pairWidths_.clear();
    }
    Fixed CellWidth() const { return cellWidth_; }
    // The metrics measure otherwise now (the font was enlarged): every
    // width is asked again.
    void Remeasure() {
        cellWidth_ = metrics_.CellWidth();
        byteWidths_.reset();
        bmpWidths_.clear();
        pairWidths_.clear();
    }

    // The cell that starts at `byte` (a character boundary), with no width:
    // what motion and character counts need, without asking the font.
    Cell SegmentAt(std::string_view row, std::size_t byte) const;
    // The same, placed at `x`, with its width (a tab's depends on `x`).
    Cell CellAt(std::string_view row, std::size_t byte, Fixed x) const;

    // Calls visit(cell, x) for the cells from the one starting at `byte`
    // placed at `x`, until it returns false or the row ends. Returns the x
    // behind the last cell visited.
    template <typename Visit>
    Fixed ForEachCell(std::string_view row, std::size_t byte, Fixed x, Visit visit) const {
        while (byte < row.size()) {
            const Cell cell = CellAt(row, byte, x);
            if (!visit(cell, x)) return x;
            x += cell.width;
            byte += cell.length;
        }
        return x;
    }

    // Where the cells from `byte` (a cell boundary) placed at `x` go, up to
    // `end` at most: the boundary and x where that stopped, short of `end`
    // only before a character that crosses it.
    // Counted in bulk, without a Cell each: bytes that are cells of their
    // own eight at a time from the widths of the 256 bytes, characters from
    // widths kept by code point. A row of a gigabyte costs a pass over its
    // bytes, not a lookup in the font's tables a cell.
    std::pair<std::size_t, Fixed> SkipCells(std::string_view row, std::size_t byte, std::size_t end,
                                            Fixed x) const;

    // How many UTF-16 code units a cell reads as: a character as itself, a
    // byte's mark as one picture or U+FFFD, a byte order mark as itself
    // (U+FEFF: a copy of it pastes back as its bytes), a plain run one per
    // byte.
    static std::int64_t Utf16Length(const Cell& cell);
    // Writes those units; returns the position behind them.
    static char16_t* WriteUtf16(std::string_view row, const Cell& cell, char16_t* out);

private:
    struct ByteWidths {
        static constexpr Fixed kNotAlone = std::numeric_limits<Fixed>::min() / 512;
        // Of each byte that is a cell of its own wherever a cell starts, or
        // kNotAlone (a tab, a byte that may start a longer character).
        std::array<Fixed, 256> alone;
        // Of each byte as the mark of a byte that starts no character.
        std::array<Fixed, 256> mark;
        // What the vector pass counts each byte as: alone, or a lead byte
        // as its mark (a character it starts is corrected for after), a
        // tab as its neighbour (tabs are placed apart; this saves a step).
        std::array<Fixed, 256> counted;
        // `counted` as steps: a byte is `base` plus the delta of each step
        // at or below it. Not `inBulk` where there are too many steps, or
        // where a character's bytes cannot be told from its lead byte and
        // the three behind it (a double-byte code page's second bytes may
        // lead too).
        bool inBulk = false;
        Fixed base = 0;
        std::vector<std::uint8_t> steps;
        std::vector<Fixed> deltas;
    };
    Fixed NextTabStop(Fixed x) const;
    // The cell at `byte` that is not a byte alone, measured if it may be
    // skipped: false for a character that crosses `end`.
    bool SkipLongerCell(std::string_view row, std::size_t& byte, std::size_t end, Fixed& x) const;
    std::pair<std::size_t, Fixed> SkipCellsInBulk(std::string_view row, std::size_t byte, std::size_t end,
                                                  Fixed x) const;
    const ByteWidths& byteWidths() const;
    // CellMetrics::CharacterWidth, kept for the Basic Multilingual Plane;
    // a byte order mark's is its mark's, so that the rows counted in bulk
    // and cell by cell agree.
    Fixed characterWidth(char32_t codePoint) const;

    std::shared_ptr<const CodePage> codePage_;
    const CellMetrics& metrics_;
    Fixed cellWidth_;
    mutable std::unique_ptr<ByteWidths> byteWidths_;  // made when first asked
    mutable std::vector<std::int32_t> bmpWidths_;     // -1 where not asked yet
    // Of each two bytes that are a character of a code page other than
    // UTF-8, by the two bytes; made when first asked.
    static constexpr std::int32_t kPairNotKnown = -1;
    static constexpr std::int32_t kPairNoCharacter = -2;
    mutable std::vector<std::int32_t> pairWidths_;
};

// Length of the run of printable ASCII bytes (0x20-0x7E) at the start of
// `bytes`.
std::size_t PlainAsciiPrefix(std::string_view bytes);

}  // namespace hexlines
