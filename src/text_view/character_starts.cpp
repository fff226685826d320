/*
 * Tells whether a byte position starts a character by reading its row from the left, since a byte
 * alone does not show it. The row, the walk's progress and one block's start bits are kept between
 * calls, so nearby questions cost little; the text must not change meanwhile.
 */
#include "text_view/character_starts.h"

#include <algorithm>

namespace hexlines {

void CharacterStarts::EnterRowOf(std::size_t position) {
    const std::size_t row = buffer_.RowOf(position);
    rowStart_ = buffer_.RowStart(row);
    row_ = buffer_.RowBytes(row);
    inRow_ = true;
    blockStarts_.assign(1, 0);
    walked_ = 0;
    // Block numbers count from the row's start, so the last row's bits must not answer for this
    // one.
    inBlock_ = false;
}

void CharacterStarts::WalkTo(std::size_t block) {
    while (blockStarts_.size() <= block) {
        const std::size_t target = blockStarts_.size() * kBlock;
        while (walked_ < target && walked_ < row_.size()) {
            const Cell cell = layout_.SegmentAt(row_, walked_);
            // Every byte of a plain run starts itself.
            if (cell.kind == CellKind::kPlainRun && walked_ + cell.length > target) {
                walked_ = target;
                break;
            }
            walked_ += cell.length;
        }
        // The first start at or after the block's edge: a two-byte cell at target - 1 gives target
        // + 1.
        blockStarts_.push_back(walked_);
    }
}

bool CharacterStarts::IsStart(std::size_t position) {
    // A row's end (its CR, or the text's end) is a start of its own; the
    // LF of a CR LF is none.
    if (!inRow_ || position < rowStart_ || position > rowStart_ + row_.size() + 1) EnterRowOf(position);
    const std::size_t inRow = position - rowStart_;
    if (inRow >= row_.size()) return inRow == row_.size();
    const std::size_t block = inRow / kBlock;
    if (!inBlock_ || block != block_) {
        WalkTo(block);
        starts_.reset();
        const std::size_t first = block * kBlock, end = std::min(first + kBlock, row_.size());
        // Bytes before this start belong to a character from the previous block, so their bits
        // stay clear.
        for (std::size_t at = blockStarts_[block]; at < end;) {
            const Cell cell = layout_.SegmentAt(row_, at);
            const std::size_t last =
                cell.kind == CellKind::kPlainRun ? std::min(at + cell.length, end) : at + 1;
            for (std::size_t start = at; start < last; ++start) starts_.set(start - first);
            at += cell.length;
        }
        block_ = block;
        inBlock_ = true;
    }
    return starts_.test(inRow - block * kBlock);
}

}  // namespace hexlines
