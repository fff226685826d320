#pragma once

#include "text_view/cell_layout.h"

namespace hexlines {

// Widths without a font: a cell is 10 pixels, Hangul and other wide
// characters two cells, combining marks none, every mark three cells.
class FixedCells final : public CellMetrics {
public:
    static constexpr Fixed kCell = 10 * kFixedUnit;
    Fixed CellWidth() const override { return kCell; }
    Fixed CharacterWidth(char32_t c) const override {
        if (c >= 0x300 && c < 0x370) return 0;
        return (c >= 0x1100 && c < 0x1200) || (c >= 0xAC00 && c < 0xD7A4) ? 2 * kCell : kCell;
    }
    Fixed MarkWidth(CellKind, unsigned char) const override { return 3 * kCell; }
};

}  // namespace hexlines
