#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>
#include <vector>

#include "text_buffer/text_buffer.h"
#include "text_view/cell_layout.h"

namespace hexlines {

// Whether a character (or mark) of a text area starts at a place, as
// RowGeometry::CharacterStart() says, for a search that asks of places in
// order (forward or backward): each row is walked about once, where a walk
// from the row's start for every place would cost the row's length each
// time. It reads only the bytes and the code page (no widths, no caches
// of the area's), so a search on another thread may use it while the
// window paints; the buffer's gap is to be settled first.
class CharacterStarts {
public:
    CharacterStarts(const TextBuffer& buffer, const CellLayout& layout) : buffer_(buffer), layout_(layout) {}

    bool IsStart(std::size_t position);

private:
    static constexpr std::size_t kBlock = 4096;  // bytes of a row whose starts are known at once

    void EnterRowOf(std::size_t position);
    // The first start at or after each block's first byte, up to `block`.
    void WalkTo(std::size_t block);

    const TextBuffer& buffer_;
    const CellLayout& layout_;
    bool inRow_ = false;
    std::size_t rowStart_ = 0;
    std::string_view row_;
    std::vector<std::size_t> blockStarts_;
    std::size_t walked_ = 0;  // a start: blockStarts_ are known up to here
    bool inBlock_ = false;
    std::size_t block_ = 0;
    std::bitset<kBlock> starts_;  // of block_
};

}  // namespace hexlines
