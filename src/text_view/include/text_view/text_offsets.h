#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text_buffer/text_buffer.h"
#include "text_view/cell_layout.h"

namespace hexlines {

// The text as people read it (copying, screen readers, input methods):
// each character as itself, a control byte as its picture (U+2400 + byte),
// a byte that is no character as U+FFFD, rows joined by a line break. Its
// offsets count UTF-16 code units with each row break as one ("\n"), as Qt's
// editors count. Each row's count is found once and kept until an edit
// touches that row or one before it (ForgetFrom).
class TextOffsets {
public:
    TextOffsets(const TextBuffer& buffer, const CellLayout& layout) : buffer_(buffer), layout_(layout) {}

    std::int64_t OffsetOf(std::size_t position) const;
    // The position of an offset (clamped to the text); an offset inside a
    // character of two units gives its start.
    std::size_t PositionOf(std::int64_t offset) const;
    std::int64_t CharacterCount() const { return OffsetOf(buffer_.Size()); }
    // Units from the start of `row` to `byteInRow` of it.
    std::int64_t OffsetInRow(std::size_t row, std::size_t byteInRow) const;

    // The text between two positions with rows joined by `lineBreak`:
    // its length first, so that the caller can make room once, then the
    // units themselves.
    std::int64_t TextLength(std::size_t from, std::size_t to, std::size_t lineBreakLength) const;
    char16_t* WriteText(std::size_t from, std::size_t to, std::u16string_view lineBreak, char16_t* out) const;
    std::u16string Text(std::size_t from, std::size_t to, std::u16string_view lineBreak = u"\n") const;
    // The first `maxUnits` units of Text(from, to) (rows joined by "\n"),
    // found without counting the rest.
    std::u16string TextUpTo(std::size_t from, std::size_t to, std::size_t maxUnits) const;

    // The text changed at or behind the start of `row`.
    void ForgetFrom(std::size_t row);

private:
    void CountRows(std::size_t upToRow) const;

    const TextBuffer& buffer_;
    const CellLayout& layout_;
    mutable std::vector<std::int64_t> rowOffsets_;  // of each row's start, for rows counted so far
};

}  // namespace hexlines
